#pragma once
// The test of a hook site before anything is written, over plain bytes: the game's code as it
// runs in this process, or as an executable file holds it. A site passes only when it holds the
// whole instruction its patch replaces; where its offset is not confirmed, the function that
// holds it is searched for the one place that does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Hooks
{
	// One stretch of the game's code: its bytes, and the address its first byte runs at.
	struct CodeBytes
	{
		std::uint64_t address{ 0 };
		std::span<const std::uint8_t> bytes;
	};

	// The game's code as the checks see it: the module's executable sections, and a way to read
	// executable bytes elsewhere, such as another plug-in's branch pool that a chained call
	// reaches. Without that reader, only the sections can be read (an executable file).
	struct GameCode
	{
		std::span<const CodeBytes> sections;
		bool (*readElsewhere)(std::uint64_t address, std::span<std::uint8_t> out) noexcept = nullptr;

		// [address, address + size) when one section holds all of it; empty otherwise.
		[[nodiscard]] std::span<const std::uint8_t> At(std::uint64_t address, std::size_t size) const noexcept;
		[[nodiscard]] bool InCode(std::uint64_t address) const noexcept { return !At(address, 1).empty(); }
		// The executable bytes at `address`, from a section or from elsewhere; false when they
		// cannot all be read.
		[[nodiscard]] bool Read(std::uint64_t address, std::span<std::uint8_t> out) const noexcept;
	};

	// The instruction a site must hold, whole.
	struct Instruction
	{
		std::array<std::uint8_t, 8> bytes{};
		std::uint8_t size{ 0 };
		// How many leading bytes the opcode test reads first (1, or 2 for `FF 90`).
		std::uint8_t opcodeSize{ 1 };
		// E8 rel32: the four bytes after the opcode are the displacement, judged by its target.
		bool call{ false };
	};

	// What is wrong at a site, first found first.
	enum class Fault : std::uint8_t
	{
		kNone,
		kOutsideCode,  // the instruction's bytes are not all in the game's code
		kOpcode,       // the opcode differs
		kOperands,     // the opcode matches and the rest of the instruction does not
		kCallTarget,   // a call whose target is neither the game's code nor a jump slot
		kCallee,       // a call that reaches neither its known callee nor a jump slot
	};

	// What `E8 rel32` at `address` calls; `bytes` holds at least the call's 5 bytes.
	[[nodiscard]] std::uint64_t CallTarget(std::uint64_t address, std::span<const std::uint8_t> bytes) noexcept;

	// FF 25 00000000 and an 8-byte address: the 14-byte jump through which a plug-in's patched
	// call reaches its handler. A second plug-in at the same call finds E8 reaching such a slot.
	[[nodiscard]] bool IsJumpSlot(std::span<const std::uint8_t, 14> bytes) noexcept;

	// Whether `address` holds `expected`. A call passes when it reaches `callee`, or, with `callee`
	// 0 (unknown), any target in the game's code; and also when it reaches a jump slot, since that
	// is another plug-in's hook of the same call, which must keep working.
	[[nodiscard]] Fault CheckInstruction(const GameCode& code, std::uint64_t address, const Instruction& expected,
		std::uint64_t callee) noexcept;

	// Where to find one site.
	struct SiteQuery
	{
		std::uint64_t function{ 0 };  // the function that holds it
		std::size_t offset{ 0 };      // the table's byte offset into it
		Instruction expected;
		std::uint64_t callee{ 0 };    // a call site's callee; 0 unknown
		// Where a search of the function may stop (its next neighbour, at most 64 KB on); 0 when
		// the offset is confirmed and never searched.
		std::uint64_t searchEnd{ 0 };
	};

	inline constexpr std::size_t kMaxSearch = 64 * 1024;

	struct SiteOutcome
	{
		Fault fault{ Fault::kNone };  // at the table's offset
		std::uint64_t address{ 0 };   // where the site is; 0 when it is not found
		bool searched{ false };
		std::size_t candidates{ 0 };  // places the search found
		[[nodiscard]] bool Found() const noexcept { return address != 0; }
	};

	// The table's offset first. On a mismatch, and only where a search is allowed, the one place
	// in [function, searchEnd) that holds the instruction exactly: a call only when its callee is
	// known, and then only a call of that function. None, or more than one, is not found.
	[[nodiscard]] SiteOutcome LocateSite(const GameCode& code, const SiteQuery& query) noexcept;
}
