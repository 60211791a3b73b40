// The byte builders of the patch writer, and five-byte writes into fabricated machine code.
#include <gtest/gtest.h>

#include <xbyak/xbyak.h>

#include <array>
#include <cstring>

#include "REL/Relocation.h"
#include "SKSE/API.h"
#include "SKSE/Patch.h"
#include "SKSE/Trampoline.h"
#include "support/FakeModule.h"

namespace
{
	using Bytes5 = std::array<std::uint8_t, 5>;

	struct Rel32Case
	{
		const char* name;
		std::uint8_t opcode;
		std::uintptr_t src;
		std::uintptr_t dst;
		// Holds nullopt where the distance does not fit and no bytes may be made.
		std::optional<Bytes5> expected;
	};

	// High enough that going back 2 GiB from here does not wrap below zero.
	constexpr std::uintptr_t kSite = 0x7F00'0000'0000;

	// The four bytes after the opcode hold dst - (src + 5), lowest byte first, counted from the
	// end of the instruction. The forward call gives 0x2000 - 0x1005 = 0xFFB, stored as FB 0F 00
	// 00. The field is signed, so it spans -0x80000000 to 0x7FFFFFFF, and the cases stand on both
	// sides of each limit.
	const Rel32Case kRel32Cases[] = {
		{ "forward call", 0xE8, 0x1000, 0x2000, Bytes5{ 0xE8, 0xFB, 0x0F, 0x00, 0x00 } },
		{ "backward jump", 0xE9, 0x2000, 0x1000, Bytes5{ 0xE9, 0xFB, 0xEF, 0xFF, 0xFF } },
		{ "to the next instruction", 0xE8, kSite, kSite + 5, Bytes5{ 0xE8, 0, 0, 0, 0 } },
		{ "farthest forward", 0xE9, kSite, kSite + 5 + 0x7FFF'FFFF, Bytes5{ 0xE9, 0xFF, 0xFF, 0xFF, 0x7F } },
		{ "one beyond forward", 0xE9, kSite, kSite + 5 + 0x8000'0000, std::nullopt },
		{ "farthest backward", 0xE8, kSite, kSite + 5 - 0x8000'0000, Bytes5{ 0xE8, 0x00, 0x00, 0x00, 0x80 } },
		{ "one beyond backward", 0xE8, kSite, kSite + 5 - 0x8000'0001, std::nullopt },
		{ "far apart", 0xE8, 0x5555'0000'0000, 0x7FFF'0000'0000, std::nullopt },
	};

	TEST(PatchBytes, MakeRel32ReachesTheDestinationOrRefuses)
	{
		for (const auto& c : kRel32Cases) {
			SCOPED_TRACE(c.name);
			const auto bytes = SKSE::MakeRel32(c.opcode, c.src, c.dst);
			ASSERT_EQ(bytes.has_value(), c.expected.has_value());
			if (!bytes)
				continue;
			EXPECT_EQ(*bytes, *c.expected);
			// Decoding needs src as well, since the bytes hold only a distance and lie in a local
			// array, not at the site.
			EXPECT_EQ(SKSE::Rel32Target(c.src, bytes->data()), c.dst);
		}
	}

	TEST(PatchBytes, AbsoluteJumpSlotIsJmpThroughTheFollowingWord)
	{
		const auto slot = SKSE::MakeAbsoluteJumpSlot(0x1122'3344'5566'7788);
		// The zero displacement points just past the six-byte instruction, where the eight-byte
		// address follows, lowest byte first.
		const std::array<std::uint8_t, 14> expected{ 0xFF, 0x25, 0, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11 };
		EXPECT_EQ(slot, expected);
	}

	// Replacement targets: plain functions, so they return to the patched site.
	int Replacement() { return 42; }

	// At the site: a call (or jump) to `original`, then ret; `original` returns 1.
	struct SiteCode : Xbyak::CodeGenerator
	{
		// T_NEAR forces the five-byte jump. Xbyak could otherwise choose the two-byte form, and a
		// five-byte patch would then run over the code behind it.
		explicit SiteCode(bool jump)
		{
			Xbyak::Label original;
			if (jump)
				jmp(original, T_NEAR);
			else
				call(original);
			ret();
			L(original);
			mov(eax, 1);
			ret();
			ready();
			// Kept as an offset so that it holds wherever PlaceSite copies the code: five bytes of
			// call or jump and one of ret put original at 6.
			originalOffset = static_cast<std::size_t>(original.getAddress() - getCode());
		}
		std::size_t originalOffset{ 0 };
	};

	class PatchSite : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Module and host state are process-wide, so both are cleared before the fake module
			// is made, and again after it is gone.
			REL::Module::reset();
			SKSE::ResetHost();
			module = std::make_unique<support::FakeModule>("PatchTest.exe", REL::GameVersion{ 1, 6, 1170, 0 });
		}
		void TearDown() override
		{
			module.reset();
			REL::Module::reset();
			SKSE::ResetHost();
		}

		// Copies the site code into the module's second page and makes the page read-execute.
		std::uintptr_t PlaceSite(const SiteCode& code, std::size_t pageOffset)
		{
			const auto site = module->base() + pageOffset;
			support::SetProtection(site, 4096, true, true, true);
			std::memcpy(reinterpret_cast<void*>(site), code.getCode(), code.getSize());
			// Left unwritable on purpose: the patch writer has to lift the protection itself and
			// then put it back, which the first test checks through PageProtection.
			support::SetProtection(site, 4096, true, false, true);
			return site;
		}

		static int Call(std::uintptr_t site) { return reinterpret_cast<int (*)()>(site)(); }

		std::unique_ptr<support::FakeModule> module;
	};

	TEST_F(PatchSite, WriteCallDivertsTheSiteAndReturnsTheOldTarget)
	{
		const SiteCode code{ false };
		const auto site = PlaceSite(code, 0x1000);
		ASSERT_EQ(Call(site), 1);

		SKSE::AllocTrampoline(64);
		auto& trampoline = SKSE::GetTrampoline();
		// The site's call reaches only a slot in the trampoline, and the slot jumps on to
		// Replacement at any distance. That one slot takes 14 of the 64 bytes: six of instruction
		// and eight of address.
		const auto previous = trampoline.write_call<5>(site, reinterpret_cast<std::uintptr_t>(&Replacement));

		EXPECT_EQ(previous, site + code.originalOffset);
		EXPECT_EQ(Call(site), 42);
		EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(site), 0xE8);
		EXPECT_EQ(trampoline.allocated_size(), 14u);
		const auto slot = SKSE::MakeAbsoluteJumpSlot(reinterpret_cast<std::uintptr_t>(&Replacement));
		EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(trampoline.base()), slot.data(), slot.size()), 0);
		EXPECT_EQ(support::PageProtection(site), "r-xs");
	}

	TEST_F(PatchSite, WriteBranchDivertsAJump)
	{
		const SiteCode code{ true };
		const auto site = PlaceSite(code, 0x2000);
		// Run once unpatched, so that the later 42 is known to come from the patch.
		ASSERT_EQ(Call(site), 1);

		SKSE::AllocTrampoline(64);
		const auto previous = SKSE::GetTrampoline().write_branch<5>(site, reinterpret_cast<std::uintptr_t>(&Replacement));

		EXPECT_EQ(previous, site + code.originalOffset);
		EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(site), 0xE9);
		EXPECT_EQ(Call(site), 42);
	}

	TEST_F(PatchSite, GeneratedCodeIsCopiedIntoTrampolineSpaceAndRuns)
	{
		struct ReturnSeven : Xbyak::CodeGenerator
		{
			ReturnSeven()
			{
				mov(eax, 7);
				ret();
			}
		} code;
		SKSE::AllocTrampoline(64);
		auto& trampoline = SKSE::GetTrampoline();
		// The copy runs at another address than it was generated for, which works because these
		// two instructions refer to no address.
		const auto stub = reinterpret_cast<std::uintptr_t>(trampoline.allocate(code));
		EXPECT_EQ(trampoline.allocated_size(), code.getSize());
		EXPECT_EQ(Call(stub), 7);
	}
}
