// The register check around the damage site: a patch that diverts the site into code of its own
// is caught when it leaves any register other than RCX and XMM0 changed, or skips the displaced
// instruction.
#include <xbyak/xbyak.h>

#include <functional>

#include "GameTest.h"

namespace
{
	using namespace gametest;
	using namespace Xbyak::util;

	struct StubCase
	{
		const char* name;
		std::function<void(Xbyak::CodeGenerator&)> body;  // runs before the displaced instruction
		bool runsDisplaced;
		// Bit n stands for general register n in the processor's numbering (rbx is 3, r11 is 11),
		// and bit kMismatchXmmShift + n for xmm n.
		std::uint32_t expected;
	};

	// Diverts the site into the test's code: 5-byte jump, three nops, as a patch would.
	std::uint32_t RunPatched(sim::Game& game, const StubCase& c, RE::HitData* hit)
	{
		const auto site = game.SiteAddress(sim::Site::kDamage);
		const auto d = Read<std::uint32_t>(site + 4);  // what the site's own `lea r11, [rsp + D]` adds
		Xbyak::CodeGenerator stub{ 4096, Xbyak::DontSetProtectRWE };
		Xbyak::Label back;
		c.body(stub);
		if (c.runsDisplaced)
			stub.lea(r11, stub.ptr[rsp + d]);
		stub.jmp(stub.ptr[rip + back]);
		stub.L(back);
		stub.dq(site + 8);
		const std::vector<std::uint8_t> code{ stub.getCode(), stub.getCode() + stub.getSize() };
		const auto scratch = game.ScratchCode();
		game.PatchCode(scratch, code);

		const auto rel = static_cast<std::int32_t>(static_cast<std::intptr_t>(scratch) - static_cast<std::intptr_t>(site + 5));
		std::vector<std::uint8_t> jump{ 0xE9, 0, 0, 0, 0, 0x90, 0x90, 0x90 };
		std::memcpy(jump.data() + 1, &rel, 4);
		game.PatchCode(site, jump);
		return game.RunDamageFunction(hit);
	}

	class DamageSiteTest : public ::testing::TestWithParam<REL::GameVersion>
	{
	};

	TEST_P(DamageSiteTest, CatchesEveryDisturbedRegister)
	{
		const std::uint32_t xmm = sim::kMismatchXmmShift;
		// Writing a 32-bit register clears its upper half, so xor ebx, ebx zeroes all of rbx. movq
		// xmm1, xmm1 keeps the low 64 bits, so that case is caught only if all 128 are compared.
		const StubCase cases[] = {
			{ "reads the hit into rcx and xmm0", [](auto& g) {
				 g.mov(rcx, r13);
				 g.movss(xmm0, g.dword[rcx + offsetof(RE::HitData, totalDamage)]);
			 }, true, 0 },
			{ "clobbers rbx", [](auto& g) { g.xor_(ebx, ebx); }, true, 1U << 3 },
			{ "clobbers rdx and r10", [](auto& g) { g.mov(rdx, r13); g.mov(r10, r13); }, true, 1U << 2 | 1U << 10 },
			{ "clobbers r13", [](auto& g) { g.xor_(r13d, r13d); }, true, 1U << 13 },
			{ "clobbers xmm7 and xmm15", [](auto& g) { g.pxor(xmm7, xmm7); g.pxor(xmm15, xmm15); }, true,
				1U << (xmm + 7) | 1U << (xmm + 15) },
			{ "clobbers the high half of xmm1", [](auto& g) { g.movq(xmm1, xmm1); }, true, 1U << (xmm + 1) },
			{ "skips the displaced instruction", [](auto&) {}, false, 1U << 11 },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			// Each case needs an unpatched site and a run count of 0; the 2 runs expected below
			// are one before the patch and one after.
			auto& game = Boot(GetParam());
			RE::HitData hit;
			hit.totalDamage = 42.0F;
			EXPECT_EQ(game.RunDamageFunction(&hit), 0U) << "unpatched";
			const auto mask = RunPatched(game, c, &hit);
			EXPECT_EQ(mask, c.expected) << sim::MismatchText(mask);
			EXPECT_EQ(game.DamageSiteMismatch(), c.expected);
			EXPECT_EQ(game.DamageFunctionRuns(), 2U);
		}
	}

	INSTANTIATE_TEST_SUITE_P(Runtimes, DamageSiteTest, ::testing::ValuesIn(support::kRuntimes), support::RuntimeNamer{});

	TEST(MismatchTextTest, NamesTheRegisters)
	{
		EXPECT_EQ(sim::MismatchText(0), "");
		EXPECT_EQ(sim::MismatchText(1U << 3 | 1U << 11 | 1U << (sim::kMismatchXmmShift + 9)), "rbx r11 xmm9");
	}
}
