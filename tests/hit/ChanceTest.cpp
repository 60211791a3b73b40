// Health-scaled chance: the factor, the scaled integer chance, and the percent roll.

#include <cmath>
#include <ostream>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "Chance.h"

namespace
{
	using Tarsivel::HealthChanceFactor;
	using Tarsivel::RollPercent;
	using Tarsivel::ScaledChance;

	// Follows a percent chance from its base value to a yes or no. HealthChanceFactor makes a
	// factor from f, the damage and the health, ScaledChance multiplies the chance by it and cuts
	// the product to an int32, and RollPercent compares a chance with one draw of rand(). The
	// first table chains the first two calls, the second drives ScaledChance alone at the edges of
	// int32, and the last test replays a seeded generator.
	constexpr float kInf = std::numeric_limits<float>::infinity();
	constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
	constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
	constexpr auto kMin = std::numeric_limits<std::int32_t>::min();

	struct ChanceCase
	{
		const char* what;
		// A share of health whose sign picks the formula. Positive: damage / (f x health), so 10 /
		// (0.25 x 100) = 0.4. Negative: the inverse, so -0.25 with damage 50 gives 25 / 50 = 0.5.
		// Zero and NaN give a factor of 1.
		float f;
		float damage;
		float health;
		// Holds the factor to at most 1: damage 40 against 25 gives 1.6 uncapped and 1 capped.
		bool cap;
		std::int32_t chance;
		float factor;
		std::int32_t scaled;
	};
	void PrintTo(const ChanceCase& c, std::ostream* out) { *out << c.what; }

	class HealthChance : public testing::TestWithParam<ChanceCase>
	{
	};

	TEST_P(HealthChance, FactorAndScaledChance)
	{
		const auto& c = GetParam();
		const float factor = HealthChanceFactor(c.f, c.damage, c.health, c.cap);
		// EXPECT_FLOAT_EQ allows a few representable steps of difference and would accept the
		// largest finite float as infinity, so infinities are compared exactly.
		if (std::isinf(c.factor))
			EXPECT_EQ(factor, c.factor) << c.what;
		else
			EXPECT_FLOAT_EQ(factor, c.factor) << c.what;
		// Uses the factor just computed, not the table's, so the two functions are checked as a
		// chain.
		EXPECT_EQ(ScaledChance(c.chance, factor), c.scaled) << c.what;
	}

	INSTANTIATE_TEST_SUITE_P(Arithmetic, HealthChance,
		testing::Values(
			ChanceCase{ "weak hit, capped", 0.25F, 10.0F, 100.0F, true, 50, 0.4F, 20 },
			ChanceCase{ "strong hit, capped", 0.25F, 40.0F, 100.0F, true, 50, 1.0F, 50 },
			ChanceCase{ "strong hit, uncapped", 0.25F, 40.0F, 100.0F, false, 50, 1.6F, 80 },
			ChanceCase{ "negative f", -0.25F, 50.0F, 100.0F, true, 50, 0.5F, 25 },
			ChanceCase{ "negative f, weak hit, capped", -0.25F, 10.0F, 100.0F, true, 50, 1.0F, 50 },
			ChanceCase{ "negative f, weak hit, uncapped", -0.25F, 10.0F, 100.0F, false, 50, 2.5F, 125 },
			ChanceCase{ "health 0", 0.25F, 10.0F, 0.0F, false, 50, 1.0F, 50 },
			ChanceCase{ "health 0, negative f", -0.25F, 0.0F, 0.0F, false, 50, 1.0F, 50 },
			ChanceCase{ "damage 0", 0.25F, 0.0F, 100.0F, true, 50, 0.0F, 0 },
			ChanceCase{ "f 0", 0.0F, 10.0F, 100.0F, false, 50, 1.0F, 50 },
			ChanceCase{ "f not a number", kNaN, 10.0F, 100.0F, false, 50, 1.0F, 50 },
			// The undefined corners: the factor stays a number, the chance an int32.
			ChanceCase{ "damage NaN, capped", 0.25F, kNaN, 100.0F, true, 50, 1.0F, 50 },
			ChanceCase{ "damage NaN, uncapped", 0.25F, kNaN, 100.0F, false, 50, 1.0F, 50 },
			ChanceCase{ "inf over inf", 0.25F, kInf, kInf, false, 50, 1.0F, 50 },
			ChanceCase{ "damage 0, negative f, uncapped", -0.25F, 0.0F, 100.0F, false, 50, kInf, kMax },
			ChanceCase{ "damage 0, negative f, capped", -0.25F, 0.0F, 100.0F, true, 50, 1.0F, 50 },
			ChanceCase{ "damage -0, negative f, uncapped", -0.25F, -0.0F, 100.0F, false, 50, -kInf, kMin },
			ChanceCase{ "chance 0 times infinity", -0.25F, 0.0F, 100.0F, false, 0, kInf, 0 },
			ChanceCase{ "huge product", 0.25F, 1e30F, 1.0F, false, 100, 4e30F, kMax }));

	struct ScaleCase
	{
		std::int32_t chance;
		float factor;
		std::int32_t scaled;
	};

	// The fraction is dropped, not rounded: 50 x 0.019 = 0.95 gives 0 and -3 x 0.5 = -1.5 gives
	// -1. A product outside int32 stops at the nearer end, and a NaN factor leaves the chance as
	// it was.
	TEST(ScaledChance, TruncatesTowardZeroAndSaturates)
	{
		const ScaleCase cases[] = {
			{ 100, 0.999F, 99 },
			{ 50, 0.019F, 0 },
			{ -50, 0.5F, -25 },
			{ -3, 0.5F, -1 },
			{ 1, 2147483520.0F, 2147483520 },  // the last float below 2^31
			{ 1, 2147483648.0F, kMax },        // 2^31: one past the range
			{ -1, 2147483648.0F, kMin },
			{ kMax, 1.0F, kMax },                 // rounds up to 2^31 as float
			{ kMin, 1.0F, kMin },
			{ kMin, 2.0F, kMin },
			{ 1, kNaN, 1 },
		};
		for (const auto& c : cases)
			EXPECT_EQ(ScaledChance(c.chance, c.factor), c.scaled) << c.chance << " x " << c.factor;
	}

	// Replays the C generator: the roll passes exactly when rand() % 100 <= chance,
	// with one draw per roll.
	TEST(RollPercent, OneDrawComparedWithTheChance)
	{
		for (const std::int32_t chance : { -1, 0, 1, 50, 98, 99, 100, kMax, kMin }) {
			std::srand(1234);
			int expected[200];
			for (auto& r : expected)
				r = std::rand() % 100;
			// The same seed again makes the rolls meet the recorded draws in order; a roll that
			// drew twice or not at all would fall out of step.
			std::srand(1234);
			int passes = 0;
			for (const int r : expected) {
				const bool passed = RollPercent(chance);
				ASSERT_EQ(passed, r <= chance) << "chance " << chance << " draw " << r;
				passes += passed ? 1 : 0;
			}
			// Draws run from 0 to 99 and equality passes, so 99 is already certain, while chance 0
			// still passes on a draw of 0.
			if (chance >= 99) {
				EXPECT_EQ(passes, 200);
			}
			if (chance < 0) {
				EXPECT_EQ(passes, 0);
			}
		}
	}
}
