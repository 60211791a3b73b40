// The site checks and the search over plain bytes, as an executable file would give them: small
// stretches of code at made-up addresses, with and without another plug-in's jump slot beside.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "HookSites.h"
#include "SiteCheck.h"

namespace
{
	using Hooks::Fault;

	constexpr std::uint64_t kCode = 0x1'4000'1000;  // where the fixture's code "runs"
	constexpr std::uint64_t kSlot = 0x1'7000'0000;  // another plug-in's memory, outside the code

	constexpr REL::GameVersion kAE{ 1, 6, 1170, 0 };
	const Hooks::Instruction kLea = Hooks::sites::DamageLea(kAE);
	const Hooks::Instruction kVirtual = Hooks::sites::VirtualCall5C0(kAE);
	const Hooks::Instruction kCall = Hooks::sites::DirectCall(kAE);

	// A stretch of int3 with `bytes` written at `at`.
	struct Fixture
	{
		std::vector<std::uint8_t> code = std::vector<std::uint8_t>(0x200, 0xCC);
		std::array<Hooks::CodeBytes, 1> sections{};

		Fixture& Put(std::size_t at, std::vector<std::uint8_t> bytes)
		{
			std::copy(bytes.begin(), bytes.end(), code.begin() + static_cast<std::ptrdiff_t>(at));
			return *this;
		}
		// E8 at `at` reaching `target`.
		Fixture& Call(std::size_t at, std::uint64_t target)
		{
			const auto rel = static_cast<std::int32_t>(static_cast<std::int64_t>(target - (kCode + at + 5)));
			std::vector<std::uint8_t> bytes{ 0xE8, 0, 0, 0, 0 };
			std::memcpy(bytes.data() + 1, &rel, 4);
			return Put(at, bytes);
		}
		[[nodiscard]] Hooks::GameCode View(bool slotElsewhere = false)
		{
			sections[0] = { kCode, code };
			return { sections, slotElsewhere ? &ReadSlot : nullptr };
		}

		// Another plug-in's branch pool: a jump slot at kSlot, nothing around it.
		static bool ReadSlot(std::uint64_t address, std::span<std::uint8_t> out) noexcept
		{
			std::array<std::uint8_t, 14> slot{ 0xFF, 0x25, 0, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x00 };
			if (address != kSlot || out.size() > slot.size())
				return false;
			std::memcpy(out.data(), slot.data(), out.size());
			return true;
		}
	};

	struct CheckCase
	{
		const char* name;
		Fixture fixture;
		std::size_t at;
		Hooks::Instruction expected;
		std::uint64_t callee;
		bool slotElsewhere;
		Fault fault;
	};

	TEST(SiteCheck, EveryByteOfTheInstructionCounts)
	{
		const std::array<std::uint8_t, 14> slot{ 0xFF, 0x25, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8 };
		const std::vector<std::uint8_t> slotBytes(slot.begin(), slot.end());
		const CheckCase cases[] = {
			{ "lea r11, [rsp + 0xC0]", Fixture{}.Put(0x10, { 0x4C, 0x8D, 0x9C, 0x24, 0xC0, 0, 0, 0 }), 0x10, kLea, 0, false, Fault::kNone },
			{ "the other era's displacement", Fixture{}.Put(0x10, { 0x4C, 0x8D, 0x9C, 0x24, 0xD0, 0, 0, 0 }), 0x10, kLea, 0, false,
				Fault::kOperands },
			{ "mov r11, [rsp + 0xC0]: the first byte only", Fixture{}.Put(0x10, { 0x4C, 0x8B, 0x9C, 0x24, 0xC0, 0, 0, 0 }), 0x10, kLea,
				0, false, Fault::kOperands },
			{ "a displacement's high byte", Fixture{}.Put(0x10, { 0x4C, 0x8D, 0x9C, 0x24, 0xC0, 0, 0, 1 }), 0x10, kLea, 0, false,
				Fault::kOperands },
			{ "another instruction", Fixture{}.Put(0x10, { 0x0F, 0x1F, 0x84, 0, 0, 0, 0, 0 }), 0x10, kLea, 0, false, Fault::kOpcode },
			{ "cut by the end of the code", Fixture{}.Put(0x1FC, { 0x4C, 0x8D, 0x9C, 0x24 }), 0x1FC, kLea, 0, false,
				Fault::kOutsideCode },
			{ "before the code", Fixture{}, static_cast<std::size_t>(-8), kLea, 0, false, Fault::kOutsideCode },
			{ "call [rax + 0x5C0]", Fixture{}.Put(0x20, { 0xFF, 0x90, 0xC0, 0x05, 0, 0 }), 0x20, kVirtual, 0, false, Fault::kNone },
			{ "call [rax + 0x5C8]", Fixture{}.Put(0x20, { 0xFF, 0x90, 0xC8, 0x05, 0, 0 }), 0x20, kVirtual, 0, false, Fault::kOperands },
			{ "call [rcx + 0x5C0]: the opcode's second byte", Fixture{}.Put(0x20, { 0xFF, 0x91, 0xC0, 0x05, 0, 0 }), 0x20, kVirtual, 0,
				false, Fault::kOpcode },
			{ "a call into the code", Fixture{}.Call(0x30, kCode + 0x180), 0x30, kCall, 0, false, Fault::kNone },
			{ "a call outside the code", Fixture{}.Call(0x30, kCode + 0x200), 0x30, kCall, 0, false, Fault::kCallTarget },
			{ "a call of its callee", Fixture{}.Call(0x30, kCode + 0x180), 0x30, kCall, kCode + 0x180, false, Fault::kNone },
			{ "a call of another function", Fixture{}.Call(0x30, kCode + 0x180), 0x30, kCall, kCode + 0x100, false, Fault::kCallee },
			// Another plug-in's hook of the same call: its slot, in the code or outside it.
			{ "a call of a slot in the code", Fixture{}.Call(0x30, kCode + 0x100).Put(0x100, slotBytes), 0x30, kCall,
				kCode + 0x180, false, Fault::kNone },
			{ "a call of a slot outside", Fixture{}.Call(0x30, kSlot), 0x30, kCall, kCode + 0x180, true, Fault::kNone },
			{ "a call outside where nothing can be read", Fixture{}.Call(0x30, kSlot), 0x30, kCall, 0, false, Fault::kCallTarget },
			{ "a call of a short jump", Fixture{}.Call(0x30, kCode + 0x100).Put(0x100, { 0xFF, 0x25, 0, 0, 0, 1 }), 0x30, kCall,
				kCode + 0x180, false, Fault::kCallee },
		};
		for (auto c : cases) {
			SCOPED_TRACE(c.name);
			EXPECT_EQ(Hooks::CheckInstruction(c.fixture.View(c.slotElsewhere), kCode + c.at, c.expected, c.callee), c.fault);
		}
	}

	struct SearchCase
	{
		const char* name;
		Fixture fixture;
		Hooks::Instruction expected;
		std::uint64_t callee;
		std::uint64_t searchEnd;
		bool slotElsewhere;
		std::uint64_t found;  // 0: not found
		bool searched;
		std::size_t candidates;
	};

	// The table's offset is 0x40 throughout; the function starts at the code's first byte.
	TEST(SiteCheck, ASearchTakesTheOnePlaceThatHoldsTheWholeInstruction)
	{
		const std::vector<std::uint8_t> lea{ 0x4C, 0x8D, 0x9C, 0x24, 0xC0, 0, 0, 0 };
		const auto end = kCode + 0x200;
		const SearchCase cases[] = {
			{ "at the table's offset", Fixture{}.Put(0x40, lea), kLea, 0, end, false, kCode + 0x40, false, 0 },
			{ "moved, among near misses", Fixture{}.Put(0x52, lea).Put(0x20, { 0x4C, 0x8B, 0x9C, 0x24, 0xC0, 0, 0, 0 })
												.Put(0x30, { 0x4C, 0x8D, 0x9C, 0x24, 0xD0, 0, 0, 0 }),
				kLea, 0, end, false, kCode + 0x52, true, 1 },
			{ "moved, but the offset is confirmed", Fixture{}.Put(0x52, lea), kLea, 0, 0, false, 0, false, 0 },
			{ "twice", Fixture{}.Put(0x52, lea).Put(0x120, lea), kLea, 0, end, false, 0, true, 2 },
			{ "nowhere", Fixture{}.Put(0x40, { 0x4C, 0x8B, 0x9C, 0x24, 0xC0, 0, 0, 0 }), kLea, 0, end, false, 0, true, 0 },
			// The window stops at the next function: a copy past it is not counted, one cut by it neither.
			{ "a second copy past the window", Fixture{}.Put(0x52, lea).Put(0x100, lea), kLea, 0, kCode + 0x100, false,
				kCode + 0x52, true, 1 },
			{ "a second copy cut by the window", Fixture{}.Put(0x52, lea).Put(0xFC, lea), kLea, 0, kCode + 0x100, false,
				kCode + 0x52, true, 1 },
			{ "a call of its callee, among calls of others", Fixture{}.Call(0x50, kCode + 0x180).Call(0x20, kCode + 0x100)
																.Call(0x60, kCode + 0x190),
				kCall, kCode + 0x180, end, false, kCode + 0x50, true, 1 },
			{ "a call whose callee is not known", Fixture{}.Call(0x50, kCode + 0x180), kCall, 0, end, false, 0, false, 0 },
			// A search finds the game's own call only, never another plug-in's slot.
			{ "a moved call through a slot", Fixture{}.Call(0x50, kSlot), kCall, kCode + 0x180, end, true, 0, true, 0 },
		};
		for (auto c : cases) {
			SCOPED_TRACE(c.name);
			const Hooks::SiteQuery query{ kCode, 0x40, c.expected, c.callee, c.searchEnd };
			const auto outcome = Hooks::LocateSite(c.fixture.View(c.slotElsewhere), query);
			EXPECT_EQ(outcome.address, c.found);
			EXPECT_EQ(outcome.searched, c.searched);
			EXPECT_EQ(outcome.candidates, c.candidates);
		}
	}

	TEST(SiteCheck, ASearchNeverGoesPast64KB)
	{
		std::vector<std::uint8_t> code(0x30000, 0xCC);
		const std::uint8_t lea[] = { 0x4C, 0x8D, 0x9C, 0x24, 0xC0, 0, 0, 0 };
		std::memcpy(code.data() + 0x10000 - 8, lea, 8);  // the window's last place
		std::memcpy(code.data() + 0x10000, lea, 8);      // past it
		const std::array<Hooks::CodeBytes, 1> sections{ { { kCode, code } } };
		const Hooks::GameCode view{ sections, nullptr };
		const auto outcome = Hooks::LocateSite(view, { kCode, 0x40, kLea, 0, kCode + code.size() });
		EXPECT_EQ(outcome.address, kCode + 0x10000 - 8);
		EXPECT_EQ(outcome.candidates, 1u);
	}

	struct ColumnCase
	{
		REL::GameVersion version;
		Hooks::SiteColumn column;
		bool confirmed;
	};

	// The table's column for each runtime, and whether its offsets are confirmed: 1.5.97 and 1.6.x
	// are, 1.7.x and whatever comes after the newest known runtime are not.
	TEST(SiteTable, EachRuntimeReadsItsColumnWithItsMark)
	{
		using Hooks::SiteColumn;
		const ColumnCase cases[] = {
			{ { 1, 5, 97, 0 }, SiteColumn::kSE, true },
			{ { 1, 6, 353, 0 }, SiteColumn::kAE, true },
			{ { 1, 6, 1179, 1 }, SiteColumn::kAE, true },
			{ { 1, 7, 99, 0 }, SiteColumn::k17, false },
			{ { 1, 7, 104, 0 }, SiteColumn::k17, false },
			{ { 1, 7, 105, 0 }, SiteColumn::kNewer, false },
			{ { 1, 8, 0, 0 }, SiteColumn::kNewer, false },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.version.Joined('.'));
			EXPECT_EQ(Hooks::SiteColumnOf(c.version), c.column);
			for (const auto& site : Hooks::kSites)
				EXPECT_EQ(site.columns[static_cast<std::size_t>(c.column)].confirmed, c.confirmed) << site.name;
		}
		// The damage site's displacement is the frame's of the era: what the stub re-executes.
		EXPECT_EQ(Hooks::sites::DamageLea({ 1, 5, 97, 0 }).bytes[4], 0xD0);
		EXPECT_EQ(Hooks::sites::DamageLea({ 1, 7, 99, 0 }).bytes[4], 0xC0);
	}
}
