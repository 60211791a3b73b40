// The impact-data hook: the override answers at once; otherwise the game's function receives
// its caller's arguments, registers and stack alike, untouched.
#include <gtest/gtest.h>

#include <cstdint>

#include "Hooks.h"

namespace
{
	RE::BGSImpactData GameChoice;
	RE::BGSImpactData Override;

	struct Arguments
	{
		int calls{ 0 };
		void* a{ nullptr };
		double b{ 0.0 };
		void* c{ nullptr };
		float d{ 0.0F };
		void* e{ nullptr };
		double f{ 0.0 };
		std::uint64_t g{ 0 };
	};
	Arguments Seen;

	// Four register arguments (two in XMM registers) and three on the stack.
	using ImpactDataFunction = RE::BGSImpactData*(GAME_ABI*)(void*, double, void*, float, void*, double, std::uint64_t);

	RE::BGSImpactData* GAME_ABI GameImpactData(void* a, double b, void* c, float d, void* e, double f, std::uint64_t g)
	{
		Seen = { Seen.calls + 1, a, b, c, d, e, f, g };
		return &GameChoice;
	}

	class ImpactDataHook : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Seen = {};
			Hooks::ImpactOverride = nullptr;
			Hooks::ImpactDataTarget = reinterpret_cast<std::uintptr_t>(&GameImpactData);
		}
		void TearDown() override { Hooks::ImpactOverride = nullptr; }

		static RE::BGSImpactData* Call()
		{
			// The game reaches the hook through machine code; hide the address from the optimizer,
			// which would otherwise turn the call into a direct one with the declared convention.
			auto address = reinterpret_cast<std::uintptr_t>(&Hooks::ImpactDataHook);
			asm volatile("" : "+r"(address));
			const auto hook = reinterpret_cast<ImpactDataFunction>(address);
			return hook(&_a, 2.5, &_c, -4.75F, &_e, 1e300, 0xDEAD'BEEF'F00D'CAFEULL);
		}

		static inline int _a = 0;
		static inline int _c = 0;
		static inline int _e = 0;
	};

	TEST_F(ImpactDataHook, WithoutOverrideTheGameGetsEveryArgumentUnchanged)
	{
		EXPECT_EQ(Call(), &GameChoice);
		EXPECT_EQ(Seen.calls, 1);
		EXPECT_EQ(Seen.a, &_a);
		EXPECT_EQ(Seen.b, 2.5);
		EXPECT_EQ(Seen.c, &_c);
		EXPECT_EQ(Seen.d, -4.75F);
		EXPECT_EQ(Seen.e, &_e);
		EXPECT_EQ(Seen.f, 1e300);
		EXPECT_EQ(Seen.g, 0xDEAD'BEEF'F00D'CAFEULL);
	}

	TEST_F(ImpactDataHook, TheOverrideAnswersWithoutCallingTheGame)
	{
		Hooks::ImpactOverride = &Override;
		EXPECT_EQ(Call(), &Override);
		EXPECT_EQ(Seen.calls, 0);

		Hooks::ImpactOverride = nullptr;
		EXPECT_EQ(Call(), &GameChoice);
		EXPECT_EQ(Seen.calls, 1);
	}
}
