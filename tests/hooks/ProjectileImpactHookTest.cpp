// The projectile-impact hook without a game: projectiles whose impact names no collidee never
// reach the impact handler, and the displaced virtual call is always made.
#include <gtest/gtest.h>

#include <array>

#include "Doubles.h"
#include "Hooks.h"

namespace
{
	constexpr std::size_t kImpactSlot = RE::Projectile::kImpactVirtualOffset / sizeof(void*);

	int VirtualCalls = 0;
	RE::Projectile* VirtualThis = nullptr;

	std::uintptr_t GAME_ABI GameImpact(RE::Projectile* projectile)
	{
		++VirtualCalls;
		VirtualThis = projectile;
		return 0x5C0FFEE;
	}

	// A projectile whose table of virtual operations has the game's impact at offset 0x5C0.
	struct FakeProjectile
	{
		FakeProjectile()
		{
			table[kImpactSlot] = reinterpret_cast<void*>(&GameImpact);
			projectile.vtable = table.data();
		}
		void SetImpacts(RE::Projectile::ImpactData** records, std::uint32_t count)
		{
			projectile.impacts.data = records;
			projectile.impacts.size = count;
			projectile.impacts.capacity = count;
		}

		std::array<void*, kImpactSlot + 1> table{};
		RE::ArrowProjectile projectile;
	};

	class ProjectileImpactHook : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			VirtualCalls = 0;
			VirtualThis = nullptr;
			test::ClearImpactCalls();
		}
	};

	TEST_F(ProjectileImpactHook, AnEmptyImpactListStillMakesTheVirtualCall)
	{
		FakeProjectile arrow;
		EXPECT_EQ(Hooks::ProjectileImpactHook(&arrow.projectile), 0x5C0FFEEu);
		EXPECT_EQ(VirtualCalls, 1);
		EXPECT_EQ(VirtualThis, &arrow.projectile);
		EXPECT_TRUE(test::ImpactCalls().empty());
	}

	TEST_F(ProjectileImpactHook, AFirstImpactWithoutCollideeStillMakesTheVirtualCall)
	{
		FakeProjectile arrow;
		RE::Projectile::ImpactData record{};
		RE::Projectile::ImpactData* records[] = { &record };
		arrow.SetImpacts(records, 1);

		EXPECT_EQ(Hooks::ProjectileImpactHook(&arrow.projectile), 0x5C0FFEEu);
		EXPECT_EQ(VirtualCalls, 1);
		EXPECT_TRUE(test::ImpactCalls().empty());
	}
}
