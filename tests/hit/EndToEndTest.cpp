// Whole arrows through the patched game: the damage capture, the impact handler at the
// projectile site, then the hit-data handler, which scales the hit the game applies.

#include <vector>
#include <ostream>

#include "Hooks.h"
#include "HitWorld.h"
#include "RuleIndex.h"

namespace
{
	using hit::Rule;

	struct ArrowCase
	{
		const char* what;
		const char* node;
		bool shooterActor;
		bool impactData;
		float damageApplied;
	};
	void PrintTo(const ArrowCase& c, std::ostream* out) { *out << c.what; }

	class PatchedGame : public hit::World, public testing::WithParamInterface<ArrowCase>
	{
	protected:
		void SetUp() override
		{
			World::SetUp();
			ASSERT_TRUE(Hooks::Install(Game().Version()));
		}
	};

	TEST_P(PatchedGame, TheHitsDamageIsTheProductOfTheAppliedRules)
	{
		const auto& c = GetParam();
		auto* shooter = PlaceNpc({ 0, -500, 0 }, "Archer");
		auto* target = PlaceNpc({ 0, 0, 0 });
		auto* sparks = sim::MakeImpact("ArrowSparksImpact");
		auto* dull = sim::MakeImpact("GameOwnImpact");

		auto head = Rule("NPC Head.*", 2.0F, true);
		head.ImpactData = c.impactData ? "ArrowSparksImpact" : "";
		auto foot = Rule("NPC . Foot.*", 0.5F);
		Settings::LocationRules = { head, Rule("NPC Head.*|NPC Neck.*", 1.5F), Rule(".*", 9.0F), foot };
		Tarsivel::PrepareRules();

		auto shot = sim::Shot::At(c.shooterActor ? shooter : nullptr, target, PointOf(target, c.node), NodeOf(target, c.node));
		shot.damage = 10.0F;
		shot.gameImpact = dull;
		const auto result = Game().FireArrow(shot);

		EXPECT_TRUE(result.hitProcessed) << c.what;
		EXPECT_FLOAT_EQ(result.damageApplied, c.damageApplied) << c.what;
		EXPECT_EQ(result.impactUsed, c.impactData ? sparks : dull) << c.what;
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty()) << "the entry was consumed";
		EXPECT_EQ(Hooks::ImpactOverride, nullptr) << "cleared after the game's hit call";
	}

	INSTANTIATE_TEST_SUITE_P(Arrows, PatchedGame,
		testing::Values(ArrowCase{ "head: 2 x 1.5", sim::Bone::kHead, true, false, 30.0F },
			ArrowCase{ "head with the rule's impact", sim::Bone::kHead, true, true, 30.0F },
			ArrowCase{ "neck: 1.5 alone", sim::Bone::kNeck, true, false, 15.0F },
			ArrowCase{ "hand: the catch-all 9", sim::Bone::kRHand, true, false, 90.0F },
			ArrowCase{ "foot: the catch-all stops before the foot rule", sim::Bone::kLFoot, true, false, 90.0F },
			// Nothing is queued without a shooting actor, so the game's hit keeps its damage.
			ArrowCase{ "head, trap arrow", sim::Bone::kHead, false, false, 10.0F }));
}

namespace
{
	class PatchedGameQueue : public hit::World
	{
	protected:
		void SetUp() override
		{
			World::SetUp();
			ASSERT_TRUE(Hooks::Install(Game().Version()));
			shooter = PlaceNpc({ 0, -500, 0 }, "Archer");
			target = PlaceNpc({ 0, 0, 0 });
		}

		sim::Shot HeadShot()
		{
			auto shot = sim::Shot::At(shooter, target, PointOf(target, sim::Bone::kHead), NodeOf(target, sim::Bone::kHead));
			shot.damage = 10.0F;
			return shot;
		}

		RE::Actor* shooter{ nullptr };
		RE::Actor* target{ nullptr };
	};

	// Two arrows at one point before either hit is processed: the older entry goes to the
	// first hit. The rules change between the impacts so the entries differ.
	TEST_F(PatchedGameQueue, TwoArrowsAtOnePointAreConsumedOldestFirst)
	{
		Settings::LocationRules = { hit::Rule(".*", 2.0F) };
		Tarsivel::PrepareRules();
		const auto first = Game().StrikeWith(HeadShot());
		Settings::LocationRules = { hit::Rule(".*", 3.0F) };
		Tarsivel::PrepareRules();
		const auto second = Game().StrikeWith(HeadShot());
		ASSERT_EQ(Hooks::PendingHitsSnapshot().size(), 2u);

		EXPECT_FLOAT_EQ(Game().ProcessHit(first).damageApplied, 20.0F);
		EXPECT_FLOAT_EQ(Game().ProcessHit(second).damageApplied, 30.0F);
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty());
	}

	// The match comes before the purge: a hit processed after its entry's expiry is still scaled.
	TEST_F(PatchedGameQueue, AnExpiredEntryIsStillConsumedByItsHit)
	{
		Settings::LocationRules = { hit::Rule(".*", 2.0F) };
		Tarsivel::PrepareRules();
		const auto strike = Game().StrikeWith(HeadShot());
		Game().AdvanceClock(Game().ClockFrequency());
		EXPECT_FLOAT_EQ(Game().ProcessHit(strike).damageApplied, 20.0F);
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty());
	}

	// A hit elsewhere than the recorded impact point is not scaled; its entry waits for
	// the first hit processed after its expiry.
	TEST_F(PatchedGameQueue, AHitAtAnotherPointIsLeftForThePurge)
	{
		Settings::LocationRules = { hit::Rule(".*", 2.0F) };
		Tarsivel::PrepareRules();
		auto shot = HeadShot();
		shot.hitPositionSet = true;
		shot.hitPosition = shot.impacts.front().point;
		shot.hitPosition.z += 0.5F;
		EXPECT_FLOAT_EQ(Game().FireArrow(shot).damageApplied, 10.0F);
		ASSERT_EQ(Hooks::PendingHitsSnapshot().size(), 1u);

		// The next hit, elsewhere and with no rule applying, purges it once it is due.
		Settings::LocationRules.clear();
		Tarsivel::PrepareRules();
		auto neck = sim::Shot::At(shooter, target, PointOf(target, sim::Bone::kNeck), NodeOf(target, sim::Bone::kNeck));
		Game().AdvanceClock(Game().ClockFrequency() / 10 - 1);
		(void)Game().FireArrow(neck);
		EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), 1u) << "not yet due";
		Game().AdvanceClock(1);
		(void)Game().FireArrow(neck);
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty());
	}
}
