// Whole arrows through the patched game: the damage capture, the impact handler at the
// projectile site, then the hit-data handler, which scales the hit the game applies.

#include <vector>
#include <ostream>

#include "Hooks.h"
#include "HitWorld.h"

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
