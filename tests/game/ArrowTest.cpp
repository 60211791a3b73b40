// The game on its own plays an arrow correctly: without any patch the damage is applied, the
// game's own impact is used, and the projectile's virtual operation runs.
#include <xbyak/xbyak.h>

#include "GameTest.h"

namespace
{
	using namespace gametest;

	class ArrowTest : public ::testing::TestWithParam<REL::GameVersion>
	{
	};

	TEST_P(ArrowTest, UnpatchedGameAppliesTheDamageAndUsesItsOwnImpact)
	{
		auto& game = Boot(GetParam());
		auto scene = ArrowScene(25.0F);
		const auto result = game.FireArrow(scene.shot);

		EXPECT_TRUE(result.hitProcessed);
		EXPECT_FLOAT_EQ(result.damageApplied, 25.0F);
		EXPECT_FLOAT_EQ(sim::Health(scene.target), 75.0F);
		EXPECT_FLOAT_EQ(sim::Health(scene.shooter), 100.0F);
		EXPECT_TRUE(result.gameImpactFunctionCalled);
		EXPECT_EQ(result.impactUsed, scene.gameImpact);
		EXPECT_TRUE(result.impactArgumentsIntact);
		EXPECT_TRUE(result.hitContextIntact);
		EXPECT_TRUE(result.hitResultIntact);
		EXPECT_TRUE(result.strike.virtualCalled);
		// The result must already be stored when the virtual operation runs, not just by the end
		// of the shot.
		EXPECT_EQ(result.strike.resultAtVirtualCall, RE::ImpactResult::kStick);
		EXPECT_EQ(result.projectileImpactResult, RE::ImpactResult::kStick);
		EXPECT_EQ(result.impactRecordResult, RE::ImpactResult::kStick);
		EXPECT_EQ(result.damageSiteMismatch, 0U) << sim::MismatchText(result.damageSiteMismatch);
		EXPECT_EQ(result.misalignedCalls, 0U);
		EXPECT_EQ(game.DamageFunctionRuns(), 1U);
	}

	// The functions the E8 sites call count arrivals with a misaligned stack.
	TEST(ArrowCallTest, MisalignedCallsOfTheSiteTargetsAreCounted)
	{
		auto& game = Boot(kAE);
		auto scene = ArrowScene();
		// StrikeWith stops before the hit is processed, so the test can hand the pending hit to
		// the site's target itself.
		const auto strike = game.StrikeWith(scene.shot);
		using HitFunction = std::uintptr_t(GAME_ABI*)(void*, RE::HitData*);
		const auto target = reinterpret_cast<HitFunction>(game.SiteCallTarget(sim::Site::kHitData));
		const auto aligned = target(nullptr, strike.hit);  // from C++: aligned
		EXPECT_EQ(game.MisalignedCalls(), 0U);
		// The direct call applies the hit's 25 damage to the target's 100 health. The same hit is
		// sent again below, which takes it from 75 to 50.
		EXPECT_FLOAT_EQ(sim::Health(scene.target), 75.0F);

		// The generator only assembles. DontSetProtectRWE leaves its buffer without execute
		// rights, and the bytes are copied into the game's scratch code to run. That works because
		// nothing in them depends on the address they were assembled at.
		Xbyak::CodeGenerator caller{ 4096, Xbyak::DontSetProtectRWE };
		{
			using namespace Xbyak::util;
			// On entry RSP is 8 off a 16-byte boundary because of the pushed return address, and
			// this push makes up for it. The value of rbx itself is not needed.
			caller.push(rbx);       // aligned from here on
			// 0x28 is the 32 bytes of home space that the Windows x64 convention requires plus 8
			// more, and those 8 cause the misalignment. RCX and RDX are left alone, so the
			// arguments given to this stub reach the target unchanged.
			caller.sub(rsp, 0x28);  // 8 off at the call
			caller.mov(rax, game.SiteCallTarget(sim::Site::kHitData));
			caller.call(rax);
			caller.add(rsp, 0x28);
			caller.pop(rbx);
			caller.ret();
		}
		const std::vector<std::uint8_t> bytes{ caller.getCode(), caller.getCode() + caller.getSize() };
		game.PatchCode(game.ScratchCode(), bytes);
		// The target's return value stays in RAX through the add, pop and ret, so it can be
		// compared with that of the aligned call.
		EXPECT_EQ(reinterpret_cast<HitFunction>(game.ScratchCode())(nullptr, strike.hit), aligned);
		EXPECT_EQ(game.MisalignedCalls(), 1U);
		EXPECT_FLOAT_EQ(sim::Health(scene.target), 50.0F) << "the game's code still ran";
	}

	INSTANTIATE_TEST_SUITE_P(Runtimes, ArrowTest, ::testing::ValuesIn(support::kRuntimes), support::RuntimeNamer{});

	TEST(ArrowShapeTest, ProjectileAndHitDataCarryTheShot)
	{
		auto& game = Boot(kAE);
		auto scene = ArrowScene(12.5F);
		auto* weapon = sim::MakeWeapon(sim::WeaponSpec{ "HuntingBow", "Hunting Bow", {}, 7, RE::ActorValue::kArchery, 0 });
		auto* ammo = sim::MakeAmmo(sim::AmmoSpec{ "IronArrow", "Iron Arrow", {}, false, 0 });
		auto shot = scene.shot;
		shot.weapon = weapon;
		shot.ammo = ammo;
		shot.flags = 0x20000;
		shot.livingTime = 1.25F;
		shot.distanceMoved = 2400.0F;
		shot.velocity = { 0, 3000, -10 };
		// This record comes in addition to the one the strike makes for the hit itself, and
		// follows it in the list.
		shot.impacts.push_back(sim::ImpactRecord{ { 1, 2, 3 }, nullptr, true, {}, RE::ImpactResult::kBounce });

		const auto strike = game.StrikeWith(shot);
		const auto* p = strike.projectile;
		const auto layout = game.RecordLayout();
		EXPECT_EQ(p->GetFormType(), RE::FormType::ProjectileArrow);
		EXPECT_EQ(p->shooter(layout), game.HandleOf(scene.shooter));
		EXPECT_EQ(p->weaponSource(layout), weapon);
		EXPECT_EQ(p->ammoSource(layout), ammo);
		EXPECT_EQ(p->flags(layout), 0x20000U);
		EXPECT_FLOAT_EQ(p->livingTime(layout), 1.25F);
		EXPECT_FLOAT_EQ(p->distanceMoved(layout), 2400.0F);
		EXPECT_EQ(p->linearVelocity(layout), (RE::NiPoint3{ 0, 3000, -10 }));
		std::vector<const RE::ImpactData*> impacts;
		p->impacts(layout).ForEach([&](const RE::ImpactData* impact) { impacts.push_back(impact); });
		// ASSERT ends the test here on a wrong count, before the indexing below could run past the
		// end.
		ASSERT_EQ(impacts.size(), 2U);
		// The first record carries the point ArrowScene aims at, the target's chest.
		EXPECT_EQ(impacts[0]->desiredTargetLoc, (RE::NiPoint3{ 0, 500, 90 }));
		EXPECT_EQ(impacts[0]->collidee, game.HandleOf(scene.target));
		EXPECT_EQ(impacts[0]->impactResult, RE::ImpactResult::kStick);
		EXPECT_FALSE(impacts[1]->collidee) << "a record without a collidee";
		EXPECT_EQ(impacts[1]->impactResult, RE::ImpactResult::kBounce);
		EXPECT_EQ(game.Resolve(game.HandleOf(p)), p->AsReference()) << "the projectile is a reference with a handle";

		const auto* hit = strike.hit;
		EXPECT_EQ(hit->hitPosition, (RE::NiPoint3{ 0, 500, 90 }));
		EXPECT_EQ(hit->aggressor, game.HandleOf(scene.shooter));
		EXPECT_EQ(hit->target, game.HandleOf(scene.target));
		EXPECT_FLOAT_EQ(hit->totalDamage, 12.5F);
		EXPECT_EQ(hit->weapon, weapon);
		EXPECT_FLOAT_EQ(sim::Health(scene.target), 100.0F) << "no damage until the hit is processed";
	}

	TEST(ArrowShapeTest, HitsProcessLaterAndInAnyOrder)
	{
		auto& game = Boot(kSE);
		auto scene = ArrowScene(10.0F);
		auto second = scene.shot;
		second.damage = 30.0F;
		// The second impact has to be a different one, or a mix-up between the two hits would go
		// unnoticed.
		second.gameImpact = sim::MakeImpact("MetalImpact");

		const auto a = game.StrikeWith(scene.shot);
		const auto b = game.StrikeWith(second);
		// The damage function already runs during the strike, while health changes only in
		// ProcessHit. The total is the same in either order: 100 - 30 - 10 = 60.
		EXPECT_EQ(game.DamageFunctionRuns(), 2U);
		const auto hitB = game.ProcessHit(b);
		const auto hitA = game.ProcessHit(a);
		EXPECT_EQ(hitB.impactUsed, second.gameImpact);
		EXPECT_EQ(hitA.impactUsed, scene.gameImpact);
		EXPECT_FLOAT_EQ(sim::Health(scene.target), 60.0F);
	}

	TEST(ArrowShapeTest, AHitOnANonActorAppliesNoDamage)
	{
		auto& game = Boot(kAE);
		auto scene = ArrowScene();
		auto* wall = sim::PlaceObject(nullptr, { 0, 600, 0 });
		auto shot = sim::Shot::At(scene.shooter, wall, { 0, 600, 50 });
		// This shot is built anew and not copied from scene.shot, so it needs its impact set for
		// the comparison below.
		shot.gameImpact = scene.gameImpact;
		const auto result = game.FireArrow(shot);
		EXPECT_TRUE(result.hitProcessed);
		EXPECT_FLOAT_EQ(result.damageApplied, 0.0F);
		EXPECT_EQ(result.impactUsed, scene.gameImpact);
	}
}
