// The hot paths allocate nothing: the impact handler with rules that apply, and the
// hit node search over the whole skeleton.

#include "HitNode.h"
#include "HitWorld.h"
#include "RuleIndex.h"
#include "support/Allocations.h"

namespace
{
	// Builds a scene in which several rules apply at the head, then counts allocations across one
	// call. Everything that may allocate in preparation is done before the counter is read.
	class HotPath : public hit::World
	{
	protected:
		void SetUp() override
		{
			World::SetUp();
			shooter = PlaceNpc({ 0, -500, 0 }, "Archer");
			target = PlaceNpc({ 0, 0, 0 });
			auto* power = sim::MakeMagicEffect({ .editorID = "Shock", .flags = RE::EffectSetting::kPowerAffectsMagnitude });
			(void)sim::AddActiveEffect(target, { .baseEffect = power, .caster = shooter });
			// Continue lets the loop run on from this rule, so one impact passes through
			// deflection, impact replacement and a health-scaled chance.
			auto deflect = hit::Rule("NPC Head.*|NPC Neck.*", 2.0F, true);
			deflect.Deflect = true;
			deflect.ImpactData = "ArrowSparksImpact";  // found once at data load, never at the impact
			(void)sim::MakeImpact("ArrowSparksImpact");
			auto chance = hit::Rule(".*", 1.5F, true);
			chance.SuccessHPFactor = 0.25F;
			Settings::LocationRules = { hit::Rule("NPC L Foot.*", 3.0F), deflect, chance, hit::Rule(".*Head.*", 1.1F) };
			// Must follow both the assignment and MakeImpact: unprepared rules do not apply, and
			// form names are looked up here.
			Tarsivel::PrepareRules();
			Hooks::CapturedHitDamage = 10.0F;
			// The debugger still counts as attached, so the trace lines are written and only their
			// storage is left out.
			hit::CapturingDebugLines() = false;
		}

		RE::Actor* shooter{ nullptr };
		RE::Actor* target{ nullptr };
	};

	TEST_F(HotPath, TheImpactHandlerAllocatesNothing)
	{
		if (!support::CountingAllocations())
			GTEST_SKIP() << "the sanitizer owns operator new";
		for (const bool searched : { false, true }) {
			// Off, the handler takes the node the impact reports; on, it searches for it.
			Settings::Options.IgnoreHitboxCheck = searched;
			auto arrow = Strike(sim::Shot::At(shooter, target, PointOf(target, sim::Bone::kHead),
				NodeOf(target, sim::Bone::kHead)));
			// Leaves the queue empty, so the single entry below belongs to this pass.
			Hooks::ResetPendingHits();

			const auto before = support::AllocationCount();
			Tarsivel::OnProjectileImpact(arrow.projectile, target->AsReference(), arrow.impact);
			EXPECT_EQ(support::AllocationCount() - before, 0u) << (searched ? "searched node" : "reported node");
			EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), 1u) << "the rules applied";
			EXPECT_NE(Hooks::ImpactOverride, nullptr) << "the impact was replaced";
		}
	}

	TEST_F(HotPath, TheSearchAllocatesNothing)
	{
		if (!support::CountingAllocations())
			GTEST_SKIP() << "the sanitizer owns operator new";
		// Compiled before the count starts, so that only the search is measured.
		Settings::Options.LocationExclude = Settings::Pattern::Compile("WEAPON|QUIVER");
		RE::Projectile::ImpactData impact{};
		// The point lies exactly on the right hand and no node is reported, so the distance search
		// has to find it.
		impact.desiredTargetLoc = PointOf(target, sim::Bone::kRHand);

		const auto before = support::AllocationCount();
		auto* node = Tarsivel::LocateHitNode(target, impact);
		EXPECT_EQ(support::AllocationCount() - before, 0u);
		ASSERT_NE(node, nullptr);
		EXPECT_EQ(std::string_view{ node->GetName() }, sim::Bone::kRHand);
	}
}
