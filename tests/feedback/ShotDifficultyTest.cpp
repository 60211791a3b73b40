// Shot difficulty: the worked examples, the flying rule, undefined speeds and
// sizes, and the report and award with their modes and the cap.

#include <cmath>
#include <limits>
#include <optional>

#include "FeedbackWorld.h"
#include "ShotDifficulty.h"

namespace
{
	using Tarsivel::FloatingTextBatch;

	constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
	constexpr float kInf = std::numeric_limits<float>::infinity();

	// One shot at one target. With the defaults as they stand, 0.1 s of flight, no distance and a
	// target at rest leave the terms at zero and the difficulty at 1.0, so a case names only what
	// it changes.
	struct Flight
	{
		float time{ 0.1F };
		float distance{ 0.0F };
		// Flies along y at speed 2000: a target velocity along x crosses the flight at right
		// angles, one along y runs parallel to it.
		RE::NiPoint3 arrowVelocity{ 0.0F, 2000.0F, 0.0F };
		RE::NiPoint3 targetVelocity{};
		RE::NiPoint3 halfExtents{ 30.0F, 30.0F, 65.0F };  // H = 65: size factor 1
		// Without a controller the movement term is gone and the size factor is 1.
		bool controller{ true };
		RE::Actor::FlyState fly{ RE::Actor::FlyState::kNone };
		// A factor of 0 switches its term off, which lets a case look at one term alone.
		float timeFactor{ 1.0F };
		float distFactor{ 1.0F };
		float moveFactor{ 1.0F };
	};

	class ShotDifficulty : public feedback::World
	{
	protected:
		// Places the target, lets the projectile strike it and scores the result. The factors go
		// in as arguments here, whereas the ShotAward tests set them through Settings::Options.
		float Difficulty(const Flight& f)
		{
			sim::ActorSpec desc;
			desc.position = { 0, 1000, 0 };
			desc.velocity = f.targetVelocity;
			desc.flyState = f.fly;
			desc.controller = f.controller;
			desc.halfExtents = f.halfExtents;
			desc.skeleton = true;
			auto* target = sim::PlaceActor(desc);
			auto shot = sim::Shot::At(nullptr, target, { 0, 1000, 100 });
			shot.livingTime = f.time;
			shot.distanceMoved = f.distance;
			shot.velocity = f.arrowVelocity;
			auto* projectile = Strike(shot);
			// EXPECT, because the bare return inside ASSERT does not compile in a function that
			// returns a value. The 0.0 returned for a missing projectile cannot pass as a result,
			// since the expected values start at 1.0.
			EXPECT_NE(projectile, nullptr);
			return projectile ? Tarsivel::GetShotDifficulty(projectile, target, f.timeFactor, f.distFactor, f.moveFactor)
			                  : 0.0F;
		}
	};

	// The expected values are 1 plus the time, distance and movement terms. The time term is ((t -
	// 0.1 + 1)^2 - 1) / 2, so t 1.1 gives (4 - 1) / 2 = 1.5 and 2.5 in all. The distance term is
	// ((d / 6000 + 1)^2 - 1) / 2 for the d units beyond the free ones, so 6200 units also give
	// 1.5.
	TEST_F(ShotDifficulty, WorkedExamples)
	{
		struct Case
		{
			const char* what;
			Flight flight;
			float expected;
		};
		// sP = 2000, so the first 200 units of distance are free.
		const Case cases[] = {
			{ "trivial: t 0.1, D within sP x 0.1", { .time = 0.1F, .distance = 200.0F }, 1.0F },
			{ "t 1.1: time term 1.5", { .time = 1.1F, .distance = 0.0F, .distFactor = 0, .moveFactor = 0 }, 2.5F },
			{ "D 6000 + sP x 0.1: distance term 1.5", { .time = 0.1F, .distance = 6200.0F }, 2.5F },
			{ "half the height doubles the distance term", { .time = 0.1F, .distance = 6200.0F,
				.halfExtents = { 30, 30, 32.5F } }, 4.0F },
			{ "the time term is not scaled by size", { .time = 1.1F, .halfExtents = { 30, 30, 32.5F },
				.distFactor = 0, .moveFactor = 0 }, 2.5F },
			// s = 1, k = 300 / 30 / 2.5 = 4, move = (2^2 - 2) x 4 = 8.
			{ "crossing target", { .time = 0.5F, .targetVelocity = { 300, 0, 0 }, .timeFactor = 0,
				.distFactor = 0 }, 9.0F },
			{ "target moving along the flight", { .time = 0.5F, .targetVelocity = { 0, 300, 0 }, .timeFactor = 0,
				.distFactor = 0 }, 1.0F },
			{ "no controller: no movement term, size 1", { .time = 0.5F, .distance = 6200.0F,
				.targetVelocity = { 300, 0, 0 }, .controller = false, .timeFactor = 0 }, 2.5F },
			{ "flying doubles the terms", { .time = 0.1F, .distance = 6200.0F,
				.fly = RE::Actor::FlyState::kCruising }, 4.0F },
			{ "hovering is flying too", { .time = 1.1F, .fly = RE::Actor::FlyState::kHovering, .distFactor = 0,
				.moveFactor = 0 }, 4.0F },
			{ "perching is not flying", { .time = 0.1F, .distance = 6200.0F,
				.fly = RE::Actor::FlyState::kPerching }, 2.5F },
		};
		// Size and flying scale terms, not the base of 1: a distance term of 1.5 doubles to 3 and
		// gives 4.0, not 5.0. Flying doubles the time term as well, which size leaves alone.
		for (const auto& c : cases) {
			SCOPED_TRACE(c.what);
			Reboot();
			EXPECT_NEAR(Difficulty(c.flight), c.expected, 1e-4F);
		}
	}

	// Zero or undefined speeds and sizes would divide by zero; such a shot gets no
	// term from them, and the result stays what the other terms give.
	TEST_F(ShotDifficulty, UndefinedSpeedsAndSizesAddNothing)
	{
		struct Case
		{
			const char* what;
			Flight flight;
			float expected;
		};
		// With a usable velocity this crossing shot scores 1 + 0.48 + 8 = 9.48. Without
		// the arrow's speed its 200 units are no longer free, which adds a little.
		const Flight base{ .time = 0.5F, .distance = 200.0F, .targetVelocity = { 300, 0, 0 } };
		// About 0.034, so the cases without a usable arrow speed expect about 1.514. Their
		// movement term is gone too, as it depends on the direction of flight.
		const float free200 = (std::pow(200.0F / 6000.0F + 1.0F, 2.0F) - 1.0F) * 0.5F;
		// Works on a copy of the base flight, so one case's change cannot leak into the next.
		auto with = [&](auto change) {
			Flight f = base;
			change(f);
			return f;
		};
		// In the base flight the time term is (1.4^2 - 1) / 2 = 0.48 and the movement term 8;
		// where movement drops out, 1.48 stays. At 70 s the movement term would need 2^141, and
		// the time term alone, (70.9^2 - 1) / 2, leads to about 2513.9.
		const Case cases[] = {
			{ "usable values", base, 9.48F },
			{ "arrow without speed", with([](Flight& f) { f.arrowVelocity = {}; }), 1.48F + free200 },
			{ "arrow speed not a number", with([](Flight& f) { f.arrowVelocity = { kNaN, 0, 0 }; }), 1.48F + free200 },
			{ "target speed not a number", with([](Flight& f) { f.targetVelocity = { kNaN, 0, 0 }; }), 1.48F },
			{ "target speed infinite", with([](Flight& f) { f.targetVelocity = { kInf, 0, 0 }; }), 1.48F },
			{ "zero height: size 1", with([](Flight& f) { f.halfExtents.z = 0; }), 9.48F },
			{ "height not a number: size 1", with([](Flight& f) { f.halfExtents.z = kNaN; }), 9.48F },
			{ "zero width: no movement term", with([](Flight& f) { f.halfExtents.x = 0; }), 1.48F },
			// 2^(2t + 1) leaves the float range beyond t = 63.5 s.
			{ "flight so long the movement term overflows", with([](Flight& f) { f.time = 70.0F; }),
				1.0F + (std::pow(70.0F - 0.1F + 1.0F, 2.0F) - 1.0F) * 0.5F },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.what);
			Reboot();
			const float d = Difficulty(c.flight);
			EXPECT_TRUE(std::isfinite(d)) << d;
			// The tolerance grows with the value: near 2514 neighbouring floats are about 0.00024
			// apart, so the fixed 1e-4 of the worked examples would be too strict.
			EXPECT_NEAR(d, c.expected, c.expected * 1e-5F);
		}
	}

	// Runs the report and the award for one projectile that has already struck. Tests adjust the
	// options or the projectile and then call Award, which reads both at that moment.
	class ShotAward : public feedback::World
	{
	protected:
		void SetUp() override
		{
			World::SetUp();
			// Replaces any batch already held, so entries from an earlier SetUp do not count in a
			// later case.
			batch.emplace();
			player = ThePlayer();
			bow = feedback::MakeBow("LongBow", 10);
			target = PlaceNpc({ 0, 1000, 0 });
			auto shot = sim::Shot::At(player, target, { 0, 1000, 100 });
			shot.weapon = bow;
			shot.livingTime = 0.1F;  // a trivial shot: difficulty 1.0
			shot.distanceMoved = 100.0F;
			projectile = Strike(shot);
			// GoogleTest skips the test body after a fatal failure in SetUp, so the tests can use
			// the projectile without checking it again.
			ASSERT_NE(projectile, nullptr);
			// With the bonus off, the shot's own difficulty plays no part and the location's value
			// is the whole factor. Mode 2 reports on the HUD alone.
			Settings::Options.EnableDifficultyBonus = false;
			Settings::Options.EnableLocationMultiplier = true;
			Settings::Options.EXPNotificationMode = 2;
		}

		// The last number is the highest difficulty among the applied locations; it counts only if
		// a rule applied.
		void Award(bool ruleApplied, float highest)
		{
			Tarsivel::AwardShotDifficulty(projectile, target, player, ruleApplied, highest, *batch);
		}

		RE::PlayerCharacter* player{ nullptr };
		RE::TESObjectWEAP* bow{ nullptr };
		RE::Actor* target{ nullptr };
		RE::Projectile* projectile{ nullptr };
		std::optional<FloatingTextBatch> batch;
	};

	TEST_F(ShotAward, TheLocationDifficultyIsReportedAndRewarded)
	{
		Award(true, 3.0F);
		EXPECT_EQ(feedback::HudTexts(), (std::vector<std::string>{ "Shot difficulty: 3.0" }));
		// Two equal shots give the same text, and without the flag the second is not kept out
		// while the first still waits.
		EXPECT_FALSE(sim::Notifications().at(0).dropIfQueued);
		const auto awards = sim::ExperienceAwards();
		ASSERT_EQ(awards.size(), 1u);
		EXPECT_EQ(awards[0].skill, RE::ActorValue::kArchery);
		EXPECT_FLOAT_EQ(awards[0].amount, 20.0F);  // (3 - 1) x 10
	}

	TEST_F(ShotAward, TheReportShowsTheFactorAndTheAwardUsesTheCap)
	{
		Award(true, 20.0F);
		EXPECT_EQ(feedback::HudTexts(), (std::vector<std::string>{ "Shot difficulty: 20.0" }));
		ASSERT_EQ(sim::ExperienceAwards().size(), 1u);
		// The default cap of 15 limits the award only; the text above still shows 20.0.
		EXPECT_FLOAT_EQ(sim::ExperienceAwards()[0].amount, 140.0F);  // (15 - 1) x 10
	}

	TEST_F(ShotAward, NothingWithoutAFactorAboveOne)
	{
		struct Case
		{
			const char* what;
			bool ruleApplied;
			float highest;
			bool locationMultiplier;
			bool difficultyBonus;
		};
		const Case cases[] = {
			{ "no rule applied", false, 3.0F, true, false },
			{ "location multiplier off", true, 3.0F, false, false },
			{ "both off (the shot's own difficulty unused)", true, 3.0F, false, false },
			{ "trivial shot, bonus on", false, 1.0F, false, true },
			{ "difficulty not a number", true, kNaN, true, false },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.what);
			// The options are set after the reboot so that they replace the values from SetUp.
			Reboot();
			Settings::Options.EnableLocationMultiplier = c.locationMultiplier;
			Settings::Options.EnableDifficultyBonus = c.difficultyBonus;
			Award(c.ruleApplied, c.highest);
			EXPECT_TRUE(sim::Notifications().empty());
			EXPECT_TRUE(sim::ExperienceAwards().empty());
		}
	}

	TEST_F(ShotAward, ShotsBelowTheReportMinimumAreRewardedQuietly)
	{
		Award(true, 1.05F);  // default ShotDifficultyReportMin 1.1
		EXPECT_TRUE(sim::Notifications().empty());
		ASSERT_EQ(sim::ExperienceAwards().size(), 1u);
		// The award is (1.05 - 1) x 10. The subtraction lays bare the rounding of 1.05F and the
		// factor of ten enlarges it, too much for EXPECT_FLOAT_EQ.
		EXPECT_NEAR(sim::ExperienceAwards()[0].amount, 0.5F, 1e-4F);
	}

	TEST_F(ShotAward, WithoutAWeaponTheReportStaysAndNothingIsAwarded)
	{
		// The award is scaled by a value from the weapon, so there is nothing to compute without
		// one; the report needs only the factor.
		projectile->weaponSource() = nullptr;
		Award(true, 3.0F);
		EXPECT_EQ(feedback::HudTexts().size(), 1u);
		EXPECT_TRUE(sim::ExperienceAwards().empty());
	}

	TEST_F(ShotAward, TheShotsOwnDifficultyMultipliesTheLocation)
	{
		// Changed after the strike, which works because the difficulty is computed when Award is
		// called. The distance and movement factors are zeroed below to leave the time term alone.
		projectile->livingTime() = 1.1F;  // time term 1.5: difficulty 2.5
		Settings::Options.EnableDifficultyBonus = true;
		Settings::Options.ShotDifficultyDistFactor = 0.0F;
		Settings::Options.ShotDifficultyMoveFactor = 0.0F;
		Settings::Options.ShotDifficultyTimeFactor = 1.0F;
		// 2.5 for the shot times 2.0 for the location is 5.0, and (5 - 1) x 10 = 40.
		Award(true, 2.0F);
		EXPECT_EQ(feedback::HudTexts(), (std::vector<std::string>{ "Shot difficulty: 5.0" }));
		ASSERT_EQ(sim::ExperienceAwards().size(), 1u);
		EXPECT_NEAR(sim::ExperienceAwards()[0].amount, 40.0F, 1e-3F);
	}

	// Extreme options must not put a 38-digit number on the HUD or infinite experience into the save.
	TEST_F(ShotAward, ExtremeFactorsAreBoundedWhereShownAndAwarded)
	{
		struct Case
		{
			const char* what;
			float highest;
			float max;
			float timeFactor;  // 0: the shot's own difficulty unused
			const char* shown;
			float awarded;
		};
		// The factor is held at 10000 for the text and the award alike, and the cap then applies
		// to the award: an infinite factor shows 10000.0 but earns (15 - 1) x 10. Unbounded, 1e38
		// times 10 would already exceed the float range.
		const Case cases[] = {
			{ "a location difficulty and a cap of 1e38", 1e38F, 1e38F, 0.0F, "Shot difficulty: 10000.0", 9999.0F * 10 },
			{ "an infinite location difficulty", kInf, 15.0F, 0.0F, "Shot difficulty: 10000.0", 14.0F * 10 },
			{ "ShotDifficultyTimeFactor 1e38", 1.0F, 1e38F, 1e38F, "Shot difficulty: 10000.0", 9999.0F * 10 },
			{ "within the bound: unchanged", 9000.0F, 1e38F, 0.0F, "Shot difficulty: 9000.0", 8999.0F * 10 },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.what);
			Reboot();
			Settings::Options.ShotDifficultyMax = c.max;
			Settings::Options.EnableDifficultyBonus = c.timeFactor != 0.0F;
			Settings::Options.ShotDifficultyTimeFactor = c.timeFactor;
			// At the 0.1 s from SetUp the time term would be zero, and even a factor of 1e38 would
			// add nothing.
			projectile->livingTime() = 1.1F;
			Award(true, c.highest);
			EXPECT_EQ(feedback::HudTexts(), (std::vector<std::string>{ c.shown }));
			ASSERT_EQ(sim::ExperienceAwards().size(), 1u);
			EXPECT_TRUE(std::isfinite(sim::ExperienceAwards()[0].amount));
			EXPECT_NEAR(sim::ExperienceAwards()[0].amount, c.awarded, c.awarded * 1e-5F);
		}
	}

	// A shot whose speeds are undefined must not pass for the hardest shot.
	TEST_F(ShotAward, UndefinedVelocitiesNeverEarnTheCap)
	{
		// A NaN that reached the cap could turn into the cap itself, since std::min(cap, NaN)
		// returns its first argument.
		sim::SetVelocity(target, { kNaN, kNaN, kNaN });
		projectile->livingTime() = 0.1F;
		Settings::Options.EnableDifficultyBonus = true;
		// No rule applied, so the shot's own difficulty is the only possible source of an award,
		// and this trivial shot must stay at 1.0.
		Award(false, 1.0F);
		EXPECT_TRUE(sim::ExperienceAwards().empty());
	}

	TEST_F(ShotAward, ModesWithAndWithoutTheWidget)
	{
		struct Case
		{
			std::int32_t mode;
			bool widget;
			std::size_t floating;
			std::size_t hud;
		};
		const Case cases[] = {
			{ 0, true, 0, 0 }, { 1, true, 1, 0 }, { 1, false, 0, 1 }, { 2, true, 0, 1 },
			{ 3, true, 1, 1 }, { 3, false, 0, 1 }, { 4, true, 0, 0 }, { 4, false, 0, 0 },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " widget " << c.widget);
			Reboot();
			if (c.widget)
				OpenWidget();
			Settings::Options.EXPNotificationMode = c.mode;
			Award(true, 3.0F);
			// Both widget cases that float expect exactly one entry, so the batch must not carry
			// over from one case to the next.
			ASSERT_EQ(batch->Entries().size(), c.floating);
			if (c.floating) {
				EXPECT_STREQ(batch->Entries()[0].text.GetString(), "Shot difficulty: 3.0");
				// AwardShotDifficulty is given no rule, so unlike the hit message this colour and
				// size do not come from one.
				EXPECT_EQ(batch->Entries()[0].color.GetNumber(), static_cast<double>(0xff8000));
				EXPECT_EQ(batch->Entries()[0].size.GetNumber(), 24.0);
			}
			EXPECT_EQ(sim::Notifications().size(), c.hud);
			EXPECT_EQ(sim::ExperienceAwards().size(), 1u);  // the mode never changes the award
		}
	}
}
