// The game module as the kit finds it on Windows (the process's own image, whatever SKSE_RUNTIME
// names), the byte builders, and five-byte writes over code in this executable's own .text.
// windows.h comes first, macros and all: the kit's headers must mean the same after it.
#ifndef NOMINMAX
#	define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "REL/Relocation.h"
#include "SKSE/API.h"
#include "SKSE/Patch.h"
#include "SKSE/Trampoline.h"
#include "Win32Fixtures.h"

// Two sites in .text, each the shape of a hooked game call: a call (or a rel32 jump) to a
// function that returns 1, then ret.
asm(R"(
	.text
	.p2align 4
	.globl TarsivelTestCallSite
	.def TarsivelTestCallSite; .scl 2; .type 32; .endef
TarsivelTestCallSite:
	call 1f
	ret
1:
	movl $1, %eax
	ret

	.p2align 4
	.globl TarsivelTestJumpSite
	.def TarsivelTestJumpSite; .scl 2; .type 32; .endef
TarsivelTestJumpSite:
	.byte 0xE9
	.long 1f - 2f
2:
	ret
1:
	movl $1, %eax
	ret
)");
extern "C" int TarsivelTestCallSite();
extern "C" int TarsivelTestJumpSite();

namespace
{
	using Bytes5 = std::array<std::uint8_t, 5>;
	constexpr std::uintptr_t kTwoGB = 0x8000'0000;
	constexpr std::uintptr_t kSite = 0x7FF0'0000'0000;

	struct Rel32Case
	{
		const char* name;
		std::uint8_t opcode;
		std::uintptr_t src;
		std::uintptr_t dst;
		std::optional<Bytes5> expected;
	};

	// Windows' long is 32 bits: the cases at and beyond the rel32 limits catch arithmetic in it.
	TEST(PatchBytes, MakeRel32ReachesTheDestinationOrRefuses)
	{
		const Rel32Case cases[] = {
			{ "forward call", 0xE8, 0x1000, 0x2000, Bytes5{ 0xE8, 0xFB, 0x0F, 0x00, 0x00 } },
			{ "backward jump", 0xE9, 0x2000, 0x1000, Bytes5{ 0xE9, 0xFB, 0xEF, 0xFF, 0xFF } },
			{ "farthest forward", 0xE9, kSite, kSite + 5 + 0x7FFF'FFFF, Bytes5{ 0xE9, 0xFF, 0xFF, 0xFF, 0x7F } },
			{ "one beyond forward", 0xE9, kSite, kSite + 5 + 0x8000'0000, std::nullopt },
			{ "farthest backward", 0xE8, kSite, kSite + 5 - 0x8000'0000, Bytes5{ 0xE8, 0x00, 0x00, 0x00, 0x80 } },
			{ "one beyond backward", 0xE8, kSite, kSite + 5 - 0x8000'0001, std::nullopt },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			const auto bytes = SKSE::MakeRel32(c.opcode, c.src, c.dst);
			ASSERT_EQ(bytes.has_value(), c.expected.has_value());
			if (!bytes)
				continue;
			EXPECT_EQ(*bytes, *c.expected);
			EXPECT_EQ(SKSE::Rel32Target(c.src, bytes->data()), c.dst);
		}
		const auto slot = SKSE::MakeAbsoluteJumpSlot(0x1122'3344'5566'7788);
		const std::array<std::uint8_t, 14> expected{ 0xFF, 0x25, 0, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11 };
		EXPECT_EQ(slot, expected);
	}

	int Replacement() { return 42; }

	class OwnImage : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Another name than this program's: the kit takes the process's own image all the same.
			ASSERT_TRUE(::SetEnvironmentVariableA("SKSE_RUNTIME", "NoSuchGame.exe"));
			REL::Module::reset();
			SKSE::ResetHost();
		}
		void TearDown() override
		{
			::SetEnvironmentVariableA("SKSE_RUNTIME", nullptr);
			REL::Module::reset();
			SKSE::ResetHost();
		}
	};

	TEST_F(OwnImage, TheModuleIsFoundWithItsSizeAndVersionResource)
	{
		const auto& module = REL::Module::get();
		EXPECT_EQ(module.base(), wintest::OwnBase());
		EXPECT_EQ(module.size(), wintest::OwnImageSize());
		EXPECT_EQ(module.version(), (REL::GameVersion{ 1, 6, 1170, 0 }));  // tests/windows/TestGame.rc
		EXPECT_EQ(module.name(), wintest::OwnFileName());
		// Its executable sections: this program's own code lies in one of them, its data in none.
		const auto inCode = [&](std::uintptr_t address) {
			return std::any_of(module.code().begin(), module.code().end(),
				[&](const auto& section) { return address >= section.address && address < section.address + section.size; });
		};
		static const int data = 7;
		EXPECT_TRUE(inCode(reinterpret_cast<std::uintptr_t>(&Replacement)));
		EXPECT_FALSE(inCode(reinterpret_cast<std::uintptr_t>(&data)));
	}

	struct SiteCase
	{
		const char* name;
		int (*site)();
		std::uint8_t opcode;
		bool call;
	};

	TEST_F(OwnImage, FiveByteWritesDivertReadOnlyCodeThroughTheTrampoline)
	{
		const SiteCase cases[] = {
			{ "call", &TarsivelTestCallSite, 0xE8, true },
			{ "jump", &TarsivelTestJumpSite, 0xE9, false },
		};
		SKSE::AllocTrampoline(64);
		auto& trampoline = SKSE::GetTrampoline();
		const auto base = wintest::OwnBase();
		EXPECT_TRUE(trampoline.base() + kTwoGB > base + wintest::OwnImageSize() && trampoline.base() + 64 < base + kTwoGB);
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			const auto site = reinterpret_cast<std::uintptr_t>(c.site);
			ASSERT_EQ(c.site(), 1);
			ASSERT_EQ(wintest::AccessOf(site), wintest::Access::kReadExecute);
			const auto original = SKSE::Rel32Target(site, reinterpret_cast<const std::uint8_t*>(site));
			const auto used = trampoline.allocated_size();

			const auto replacement = reinterpret_cast<std::uintptr_t>(&Replacement);
			const auto previous = c.call ? trampoline.write_call<5>(site, replacement) : trampoline.write_branch<5>(site, replacement);

			EXPECT_EQ(previous, original);
			EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(site), c.opcode);
			EXPECT_EQ(c.site(), 42);
			EXPECT_EQ(wintest::AccessOf(site), wintest::Access::kReadExecute);
			EXPECT_EQ(trampoline.allocated_size(), used + 14);
			const auto slot = SKSE::MakeAbsoluteJumpSlot(replacement);
			EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(trampoline.base() + used), slot.data(), slot.size()), 0);
		}
	}
}
