// Site checks over bytes: nothing here reads memory but through GameCode.
#include "SiteCheck.h"

#include <algorithm>
#include <cstring>

namespace Hooks
{
	namespace
	{
		// Must equal the fixed length of the span IsJumpSlot takes, or the call below does not
		// compile.
		constexpr std::size_t kSlotSize = 14;

		[[nodiscard]] bool ReachesSlot(const GameCode& code, std::uint64_t target) noexcept
		{
			std::array<std::uint8_t, kSlotSize> slot{};
			return code.Read(target, slot) && IsJumpSlot(slot);
		}

		// The whole test, and the search's: `strict` refuses a call through a jump slot, since a
		// search must find the game's own call.
		[[nodiscard]] Fault Check(const GameCode& code, std::uint64_t address, const Instruction& expected, std::uint64_t callee,
			bool strict) noexcept
		{
			// All of the instruction's bytes must lie within one section.
			const auto bytes = code.At(address, expected.size);
			if (bytes.empty())
				return Fault::kOutsideCode;
			// Opcode bytes are compared first, so that a different instruction is told apart from
			// the same one with other operands.
			if (!std::equal(bytes.begin(), bytes.begin() + expected.opcodeSize, expected.bytes.begin()))
				return Fault::kOpcode;
			if (!expected.call)
				return std::equal(bytes.begin(), bytes.end(), expected.bytes.begin()) ? Fault::kNone : Fault::kOperands;

			// CallTarget reads bytes 1 to 4, so an expected call must be at least five bytes long.
			const auto target = CallTarget(address, bytes);
			// A known callee must match exactly; with callee 0, any target inside the code will
			// do.
			if (callee != 0 ? target == callee : code.InCode(target))
				return Fault::kNone;
			if (!strict && ReachesSlot(code, target))
				return Fault::kNone;
			return callee != 0 ? Fault::kCallee : Fault::kCallTarget;
		}
	}

	std::uint64_t CallTarget(std::uint64_t address, std::span<const std::uint8_t> bytes) noexcept
	{
		std::int32_t rel = 0;
		std::memcpy(&rel, bytes.data() + 1, sizeof(rel));
		// The displacement counts from the end of the five-byte call and is widened with its sign:
		// at 0x1000, a rel of -16 gives 0xFF5.
		return address + 5 + static_cast<std::uint64_t>(static_cast<std::int64_t>(rel));
	}

	std::span<const std::uint8_t> GameCode::At(std::uint64_t address, std::size_t size) const noexcept
	{
		for (const auto& section : sections) {
			if (address < section.address)
				continue;
			const auto at = address - section.address;
			// Compared by subtraction so that a huge size cannot wrap: with 100 bytes and `at` 90,
			// size 10 fits and 11 does not.
			if (at < section.bytes.size() && size <= section.bytes.size() - at)
				return section.bytes.subspan(static_cast<std::size_t>(at), size);
		}
		return {};
	}

	bool GameCode::Read(std::uint64_t address, std::span<std::uint8_t> out) const noexcept
	{
		if (const auto bytes = At(address, out.size()); !bytes.empty()) {
			std::copy(bytes.begin(), bytes.end(), out.begin());
			return true;
		}
		// Addresses outside the sections go to the optional callback; without one the read fails.
		return readElsewhere && readElsewhere(address, out);
	}

	bool IsJumpSlot(std::span<const std::uint8_t, 14> bytes) noexcept
	{
		constexpr std::uint8_t kJump[6] = { 0xFF, 0x25, 0, 0, 0, 0 };
		// Only the leading bytes are compared; the rest of the slot may hold anything.
		return std::equal(std::begin(kJump), std::end(kJump), bytes.begin());
	}

	Fault CheckInstruction(const GameCode& code, std::uint64_t address, const Instruction& expected, std::uint64_t callee) noexcept
	{
		return Check(code, address, expected, callee, false);
	}

	SiteOutcome LocateSite(const GameCode& code, const SiteQuery& query) noexcept
	{
		SiteOutcome outcome;
		const auto atTable = query.function + query.offset;
		// This fault stays in the outcome even if the search below then finds an address.
		outcome.fault = CheckInstruction(code, atTable, query.expected, query.callee);
		if (outcome.fault == Fault::kNone) {
			outcome.address = atTable;
			return outcome;
		}
		// A call is recognised only by what it calls.
		if (query.searchEnd <= query.function || (query.expected.call && query.callee == 0))
			return outcome;

		outcome.searched = true;
		const auto end = std::min<std::uint64_t>(query.searchEnd, query.function + kMaxSearch);
		std::uint64_t found = 0;
		// Steps by single bytes, since instruction lengths vary, and stops where the whole
		// instruction no longer fits before `end`.
		for (auto at = query.function; at + query.expected.size <= end; ++at) {
			if (Check(code, at, query.expected, query.callee, true) != Fault::kNone)
				continue;
			if (++outcome.candidates == 1)
				found = at;
		}
		// Two or more matches are ambiguous, so no address is set; `candidates` tells this from
		// finding none.
		if (outcome.candidates == 1)
			outcome.address = found;
		return outcome;
	}
}
