// Whole arrows with the real impact handler and the shipped Tarsivel.ini, on both runtimes:
// the game's machine code runs the four patched sites, and the damage the target takes is the
// hit's damage times the multiplier of the rule that applied to the struck node.
#include <gtest/gtest.h>

#include <string>

#include "Hooks.h"
#include "Settings.h"
#include "sim/Game.h"
#include "sim/Skeleton.h"
#include "sim/World.h"
#include "support/Child.h"
#include "support/GameTest.h"
#include "support/HostCounter.h"

// The host's counter, which the kit finds among the program's symbols: the game's clock.
extern "C"
{
	TARSIVEL_HOST_EXPORT int TarsivelWin32_QueryPerformanceCounter(long long* count)
	{
		*count = sim::Game::Booted() ? sim::Game::Get().Clock() : 0;
		return 1;
	}
	TARSIVEL_HOST_EXPORT int TarsivelWin32_QueryPerformanceFrequency(long long* frequency)
	{
		*frequency = sim::Game::Booted() ? sim::Game::Get().ClockFrequency() : 1;
		return 1;
	}
}

namespace
{
	const bool CounterServed = support::ServeCounter(&TarsivelWin32_QueryPerformanceCounter, &TarsivelWin32_QueryPerformanceFrequency);

	struct ArrowCase
	{
		const char* node;
		float multiplier;  // of the shipped rule for that node
	};

	class ShippedArrows : public support::RuntimesGameTest
	{
	protected:
		[[nodiscard]] support::GameSetup Needs() const override
		{
			auto setup = RuntimesGameTest::Needs();
			setup.ini = support::ReadFile(TARSIVEL_SHIPPED_INI);
			setup.clock = true;
			setup.floatingText = true;
			setup.install = true;
			return setup;
		}

		RE::Actor* PlaceNpc(const std::string& name, RE::NiPoint3 position)
		{
			sim::NpcSpec base;
			base.editorID = name + "Base";
			base.name = name;
			sim::ActorSpec desc;
			desc.base = sim::MakeNpc(base);
			desc.name = name;
			desc.position = position;
			desc.skeleton = true;
			return sim::PlaceActor(desc);
		}
	};

	TEST_P(ShippedArrows, TheDamageTakenIsScaledByTheStruckNodesRule)
	{
		// A projectile without ammunition meets both head rules for ammunition; the bolt's, 3.0, comes first.
		const ArrowCase cases[] = { { sim::Bone::kHead, 3.0F }, { sim::Bone::kNeck, 2.0F }, { sim::Bone::kPelvis, 1.0F },
			{ sim::Bone::kSpine1, 1.0F }, { sim::Bone::kRUpperArm, 0.75F }, { sim::Bone::kLForearm, 0.75F },
			{ sim::Bone::kLHand, 0.5F }, { sim::Bone::kRThigh, 0.75F }, { sim::Bone::kLCalf, 0.75F },
			{ sim::Bone::kRFoot, 0.5F } };

		auto* archer = PlaceNpc("Archer", { 0.0F, -1000.0F, 0.0F });
		for (const auto& c : cases) {
			auto* bandit = PlaceNpc("Bandit", { 0.0F, 0.0F, 0.0F });
			auto* node = sim::FindNode(bandit->Get3D(), c.node);
			ASSERT_NE(node, nullptr) << c.node;
			auto shot = sim::Shot::At(archer, bandit, node->world.translate, node->AsNode());
			shot.damage = 10.0F;

			const auto result = Game().FireArrow(shot);
			EXPECT_TRUE(result.hitProcessed) << c.node;
			EXPECT_FLOAT_EQ(result.damageApplied, 10.0F * c.multiplier) << c.node;
			EXPECT_EQ(result.damageSiteMismatch, 0u) << sim::MismatchText(result.damageSiteMismatch);
			EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty()) << c.node;
		}
	}

	INSTANTIATE_TEST_SUITE_P(Hooks, ShippedArrows, ::testing::ValuesIn(support::kRuntimes), support::RuntimeNamer{});
}
