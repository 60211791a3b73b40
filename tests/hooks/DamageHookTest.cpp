// The damage-capture stub: its exact bytes, the compiled Capture, and what running the
// patched site leaves in every register.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <xbyak/xbyak.h>

#include "DamageHook.h"
#include "PendingHits.h"

namespace
{
	using Hooks::DamageHook;

	constexpr REL::GameVersion kSE{ 1, 5, 97, 0 };
	constexpr REL::GameVersion kAE{ 1, 6, 1170, 0 };

	std::vector<std::uint8_t> Bytes(const void* code, std::size_t size)
	{
		const auto* p = static_cast<const std::uint8_t*>(code);
		return { p, p + size };
	}

	void PutLE64(std::vector<std::uint8_t>& bytes, std::uint64_t value)
	{
		for (int i = 0; i < 8; ++i)
			bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
	}

	struct StubCase
	{
		const char* name;
		REL::GameVersion version;
		std::array<std::uint8_t, 4> displacement;
	};

	class StubBytes : public ::testing::TestWithParam<StubCase>
	{};

	TEST_P(StubBytes, MatchTheLayoutByteForByte)
	{
		const std::uintptr_t back = 0x0000'7FF6'1234'5678;
		DamageHook::Patch patch{ back, GetParam().version };

		std::vector<std::uint8_t> expected{ 0x4C, 0x89, 0xE9, 0xFF, 0x15, 0x0E, 0x00, 0x00, 0x00, 0x4C, 0x8D, 0x9C, 0x24 };
		expected.insert(expected.end(), GetParam().displacement.begin(), GetParam().displacement.end());
		expected.insert(expected.end(), { 0xFF, 0x25, 0x08, 0x00, 0x00, 0x00 });
		PutLE64(expected, reinterpret_cast<std::uint64_t>(&DamageHook::Capture));
		PutLE64(expected, back);

		ASSERT_EQ(patch.getSize(), DamageHook::kStubSize);
		EXPECT_EQ(Bytes(patch.getCode(), patch.getSize()), expected);
	}

	INSTANTIATE_TEST_SUITE_P(Runtimes, StubBytes,
		::testing::Values(StubCase{ "older_than_1597", { 1, 5, 39, 0 }, { 0xD0, 0, 0, 0 } },
			StubCase{ "runtime_1597", kSE, { 0xD0, 0, 0, 0 } },
			// The era goes by the file version's minor; the host's fourth part is the store's type.
			StubCase{ "runtime_1597_of_another_store", { 1, 5, 97, 1 }, { 0xD0, 0, 0, 0 } },
			StubCase{ "a_later_1_5", { 1, 5, 98, 0 }, { 0xD0, 0, 0, 0 } },
			StubCase{ "first_1_6", { 1, 6, 0, 0 }, { 0xC0, 0, 0, 0 } },
			StubCase{ "runtime_16317", { 1, 6, 317, 0 }, { 0xC0, 0, 0, 0 } }, StubCase{ "runtime_161170", kAE, { 0xC0, 0, 0, 0 } },
			StubCase{ "runtime_1799", { 1, 7, 99, 0 }, { 0xC0, 0, 0, 0 } }),
		[](const auto& p) { return std::string{ p.param.name }; });

	// The compiled Capture must be exactly: movss xmm0, [rcx + 0x50]; movss [rip + d], xmm0; ret
	// with d reaching CapturedHitDamage. Anything more could disturb the game's registers.
	TEST(Capture, CompiledCodeIsTheThreeInstructionLeaf)
	{
		const auto* code = reinterpret_cast<const std::uint8_t*>(&DamageHook::Capture);
		const std::vector<std::uint8_t> load{ 0xF3, 0x0F, 0x10, 0x41, 0x50 };
		const std::vector<std::uint8_t> storeOpcode{ 0xF3, 0x0F, 0x11, 0x05 };
		ASSERT_EQ(offsetof(RE::HitData, totalDamage), 0x50u);
		EXPECT_EQ(Bytes(code, 5), load);
		EXPECT_EQ(Bytes(code + 5, 4), storeOpcode);
		std::int32_t disp = 0;
		std::memcpy(&disp, code + 9, sizeof(disp));
		const auto next = reinterpret_cast<std::uintptr_t>(code + 13);
		EXPECT_EQ(next + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(disp)),
			reinterpret_cast<std::uintptr_t>(&Hooks::CapturedHitDamage));
		EXPECT_EQ(code[13], 0xC3);
	}

	TEST(Capture, StoresTheTotalDamageUnchanged)
	{
		for (const float damage : { 12.5F, 0.0F, -0.0F, -7.25F, std::numeric_limits<float>::max(),
				 std::numeric_limits<float>::denorm_min() }) {
			RE::HitData hit{};
			hit.physicalDamage = 99.0F;
			hit.totalDamage = damage;
			Hooks::CapturedHitDamage = 1234.0F;
			DamageHook::Capture(&hit);
			EXPECT_EQ(std::memcmp(&Hooks::CapturedHitDamage, &damage, sizeof(float)), 0) << damage;
			EXPECT_EQ(hit.totalDamage, damage);
		}
	}

	// A stand-in for the game function around the damage site: it fills every register with a
	// known value, runs the site, and returns a bit per register that no longer holds its value.
	// The site is either the original `lea r11, [rsp + D]` or the patched jump into a copy of
	// the stub, which returns to the byte after the site as in the game.
	class DamageSiteProbe : public Xbyak::CodeGenerator
	{
	public:
		enum class Site { kOriginal, kPatched, kPatchedClobbering };

		static constexpr int kR11Bit = 0;
		static constexpr int kR13Bit = 1;
		static constexpr int kFlagsBit = 2;
		static constexpr int kFirstGprBit = 3;  // then the xmm registers

		DamageSiteProbe(Site site, std::uint32_t displacement, const REL::GameVersion& stubVersion) :
			Xbyak::CodeGenerator(4096)
		{
			using namespace Xbyak::util;
			const Xbyak::Reg64 saved[] = { rbx, rbp, rdi, rsi, r12, r13, r14, r15 };
			for (const auto& r : saved)
				push(r);
			sub(rsp, 10 * 16 + 8);
			for (int i = 0; i < 10; ++i)
				movdqu(ptr[rsp + static_cast<std::size_t>(i) * 16], Xbyak::Xmm(6 + i));

			mov(qword[rip + _hitSlot], rcx);
			mov(qword[rip + _mask], 0);
			mov(r13, rcx);
			for (int i = 1; i < 16; ++i) {
				mov(rax, Pattern(100 + i));
				movq(Xbyak::Xmm(i), rax);
				punpcklqdq(Xbyak::Xmm(i), Xbyak::Xmm(i));
			}
			for (std::size_t i = 0; i < std::size(_gprs); ++i)
				mov(_gprs[i], Pattern(static_cast<int>(i)));
			stc();

			pushfq();
			L(_site);
			if (site == Site::kOriginal) {
				lea(r11, ptr[rsp + displacement]);
			} else {
				jmp(_stub, T_NEAR);
				db(0x90);
				db(0x90);
				db(0x90);
			}
			L(_back);
			pushfq();

			mov(rcx, r11);
			lea(r11, ptr[rsp + 8 + displacement]);
			cmp(rcx, r11);
			Flag(kR11Bit);
			cmp(r13, qword[rip + _hitSlot]);
			Flag(kR13Bit);
			for (std::size_t i = 0; i < std::size(_gprs); ++i) {
				mov(r11, Pattern(static_cast<int>(i)));
				cmp(_gprs[i], r11);
				Flag(kFirstGprBit + static_cast<int>(i));
			}
			for (int i = 1; i < 16; ++i) {
				const int bit = kFirstGprBit + static_cast<int>(std::size(_gprs)) + i - 1;
				mov(rcx, Pattern(100 + i));
				movq(r11, Xbyak::Xmm(i));
				cmp(r11, rcx);
				Flag(bit);
				pextrq(r11, Xbyak::Xmm(i), 1);
				cmp(r11, rcx);
				Flag(bit);
			}
			pop(r11);
			mov(rcx, qword[rsp]);
			xor_(rcx, r11);
			test(rcx, 0x8D5);  // CF PF AF ZF SF OF
			Flag(kFlagsBit);
			add(rsp, 8);

			mov(rax, qword[rip + _mask]);
			for (int i = 0; i < 10; ++i)
				movdqu(Xbyak::Xmm(6 + i), ptr[rsp + static_cast<std::size_t>(i) * 16]);
			add(rsp, 10 * 16 + 8);
			for (auto r = std::rbegin(saved); r != std::rend(saved); ++r)
				pop(*r);
			ret();

			// A capture that breaks the rule: it clobbers RDX (and nothing else, not even flags).
			L(_clobbering);
			mov(edx, 0);
			ret();

			align(16);
			L(_mask);
			dq(0);
			L(_hitSlot);
			dq(0);
			L(_stub);
			for (std::size_t i = 0; i < DamageHook::kStubSize; ++i)
				db(0xCC);
			ready();

			if (site != Site::kOriginal) {
				const DamageHook::Patch patch{ reinterpret_cast<std::uintptr_t>(_back.getAddress()), stubVersion };
				auto* stub = const_cast<std::uint8_t*>(_stub.getAddress());
				std::memcpy(stub, patch.getCode(), patch.getSize());
				if (site == Site::kPatchedClobbering) {
					const auto bad = reinterpret_cast<std::uint64_t>(_clobbering.getAddress());
					std::memcpy(stub + 23, &bad, sizeof(bad));
				}
			}
		}

		std::uint64_t Run(RE::HitData& hit)
		{
			return getCode<std::uint64_t(GAME_ABI*)(RE::HitData*)>()(&hit);
		}

	private:
		static std::uint64_t Pattern(int i)
		{
			return std::uint64_t{ 0x5EED'0000'0000'0000 } + static_cast<std::uint64_t>(i) * std::uint64_t{ 0x0000'0101'0001'0011 };
		}

		void Flag(int bit)
		{
			Xbyak::Label ok;
			je(ok);
			or_(qword[rip + _mask], 1 << bit);
			L(ok);
		}

		// Every general register but RSP, RCX and R11 (free at the site) and R13 (the hit data).
		const Xbyak::Reg64 _gprs[12]{ Xbyak::Reg64(Xbyak::Operand::RAX), Xbyak::Reg64(Xbyak::Operand::RBX),
			Xbyak::Reg64(Xbyak::Operand::RDX), Xbyak::Reg64(Xbyak::Operand::RBP), Xbyak::Reg64(Xbyak::Operand::RSI),
			Xbyak::Reg64(Xbyak::Operand::RDI), Xbyak::Reg64(Xbyak::Operand::R8), Xbyak::Reg64(Xbyak::Operand::R9),
			Xbyak::Reg64(Xbyak::Operand::R10), Xbyak::Reg64(Xbyak::Operand::R12), Xbyak::Reg64(Xbyak::Operand::R14),
			Xbyak::Reg64(Xbyak::Operand::R15) };
		Xbyak::Label _site;
		Xbyak::Label _back;
		Xbyak::Label _mask;
		Xbyak::Label _hitSlot;
		Xbyak::Label _stub;
		Xbyak::Label _clobbering;
	};

	struct ProbeCase
	{
		const char* name;
		DamageSiteProbe::Site site;
		std::uint32_t displacement;  // the game's D
		REL::GameVersion stubVersion;
		std::uint64_t disturbed;     // the registers expected to differ
		bool captured;
	};

	class DamageSite : public ::testing::TestWithParam<ProbeCase>
	{};

	TEST_P(DamageSite, KeepsEveryRegisterButRcxR11AndXmm0)
	{
		const auto& c = GetParam();
		DamageSiteProbe probe{ c.site, c.displacement, c.stubVersion };
		RE::HitData hit{};
		hit.totalDamage = 37.5F;
		Hooks::CapturedHitDamage = -1.0F;

		EXPECT_EQ(probe.Run(hit), c.disturbed);
		EXPECT_EQ(Hooks::CapturedHitDamage, c.captured ? 37.5F : -1.0F);
	}

	INSTANTIATE_TEST_SUITE_P(Stub, DamageSite,
		::testing::Values(
			ProbeCase{ "original_site", DamageSiteProbe::Site::kOriginal, 0xD0, kSE, 0, false },
			ProbeCase{ "patched_se", DamageSiteProbe::Site::kPatched, 0xD0, kSE, 0, true },
			ProbeCase{ "patched_ae", DamageSiteProbe::Site::kPatched, 0xC0, kAE, 0, true },
			// The probe can fail: the wrong runtime's D, and a capture that clobbers RDX.
			ProbeCase{ "wrong_displacement", DamageSiteProbe::Site::kPatched, 0xD0, kAE,
				1u << DamageSiteProbe::kR11Bit, true },
			ProbeCase{ "clobbering_capture", DamageSiteProbe::Site::kPatchedClobbering, 0xC0, kAE,
				1u << (DamageSiteProbe::kFirstGprBit + 2), false }),
		[](const auto& p) { return std::string{ p.param.name }; });
}
