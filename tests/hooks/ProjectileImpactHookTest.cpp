// The projectile-impact hook on the game's own projectiles: one whose impact names no collidee
// never reaches the impact handler, and the displaced virtual call is always made, through the
// projectile's table at the game's index. Every runtime is played, since the impact list moves
// at 1.6.629.
#include <gtest/gtest.h>

#include <array>

#include "Doubles.h"
#include "Hooks.h"
#include "REL/Relocation.h"
#include "sim/Game.h"
#include "support/Runtimes.h"

namespace
{
	constexpr std::size_t kImpactSlot = RE::Projectile::kImpactVirtualOffset / sizeof(void*);
	static_assert(kImpactSlot == RE::Projectile::kGetKillOnCollision);

	int VirtualCalls = 0;
	RE::Projectile* VirtualThis = nullptr;

	std::uintptr_t GAME_ABI GameImpact(RE::Projectile* projectile)
	{
		++VirtualCalls;
		VirtualThis = projectile;
		return 0x5C0FFEE;
	}

	class ProjectileImpactHook : public ::testing::TestWithParam<REL::GameVersion>
	{
	protected:
		void SetUp() override
		{
			sim::GameOptions options;
			options.version = GetParam();
			sim::Game::Boot(options);
			REL::Module::reset();
			VirtualCalls = 0;
			VirtualThis = nullptr;
			test::ClearImpactCalls();
		}
		void TearDown() override
		{
			sim::Game::Shutdown();
			REL::Module::reset();
		}

		// The game's projectile for `shot`, its table copied with the game's impact operation
		// replaced by one that counts.
		RE::Projectile* Projectile(const sim::Shot& shot)
		{
			auto* projectile = sim::Game::Get().MakeProjectile(shot);
			auto*& vtable = projectile->AsForm()->vtable;
			const auto* game = static_cast<void* const*>(vtable);
			std::copy(game, game + _table.size(), _table.begin());
			_table[kImpactSlot] = reinterpret_cast<void*>(&GameImpact);
			vtable = _table.data();
			return projectile;
		}

		std::array<void*, kImpactSlot + 1> _table{};
	};

	TEST_P(ProjectileImpactHook, AnEmptyImpactListStillMakesTheVirtualCall)
	{
		auto* projectile = Projectile(sim::Shot{});
		ASSERT_EQ(projectile->impacts().front(), nullptr);
		EXPECT_EQ(Hooks::ProjectileImpactHook(projectile), 0x5C0FFEEu);
		EXPECT_EQ(VirtualCalls, 1);
		EXPECT_EQ(VirtualThis, projectile);
		EXPECT_TRUE(test::ImpactCalls().empty());
	}

	TEST_P(ProjectileImpactHook, AFirstImpactWithoutCollideeStillMakesTheVirtualCall)
	{
		sim::Shot shot;
		shot.impacts.push_back(sim::ImpactRecord{ { 1, 2, 3 }, nullptr, true, {}, RE::ImpactResult::kStick });
		auto* projectile = Projectile(shot);
		ASSERT_NE(projectile->impacts().front(), nullptr);

		EXPECT_EQ(Hooks::ProjectileImpactHook(projectile), 0x5C0FFEEu);
		EXPECT_EQ(VirtualCalls, 1);
		EXPECT_TRUE(test::ImpactCalls().empty());
	}

	INSTANTIATE_TEST_SUITE_P(Hooks, ProjectileImpactHook, ::testing::ValuesIn(support::kRuntimes), support::RuntimeNamer{});
}
