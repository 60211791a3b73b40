// One arrow as the game plays it: the projectile and hit data are built here, then the image's
// own machine code runs the damage function, the projectile-impact function and the hit-data
// function, which asks the impact-data function for the impact it shows.
#include "Internal.h"

namespace sim
{
	namespace
	{
		// The table of virtual operations of projectiles: only 0x5C0 is ever called.
		void** ProjectileTable(State& s)
		{
			if (!s.projectileVtable) {
				constexpr std::size_t entries = RE::Projectile::kImpactVirtualOffset / sizeof(void*) + 1;
				s.projectileVtable = s.arena.NewArray<void*>(entries);
				s.projectileVtable[entries - 1] = reinterpret_cast<void*>(&ProjectileImpactVirtual);
			}
			return s.projectileVtable;
		}

		using DamageFunction = void(GAME_ABI*)(RE::HitData* hit);
		using ProjectileFunction = std::uintptr_t(GAME_ABI*)(RE::Projectile* projectile);
		using HitFunction = std::uintptr_t(GAME_ABI*)(void* context, RE::HitData* hit);
		using ImpactFunction = RE::BGSImpactData*(GAME_ABI*)(RE::HitData* hit);

		template <class F>
		F Entry(Site site)
		{
			return reinterpret_cast<F>(Game::Get().FunctionEntry(site));
		}
	}

	std::uintptr_t GAME_ABI ProjectileImpactVirtual(RE::Projectile* projectile)
	{
		auto& s = S();
		s.virtualCalled = true;
		s.resultAtVirtualCall = projectile ? projectile->impactResult : RE::ImpactResult::kNone;
		return kProjectileVirtualResult;
	}

	std::uintptr_t GAME_ABI HitDataFunction(void* context, RE::HitData* hit)
	{
		auto& s = S();
		s.hitProcessed = true;
		s.hitContextIntact = context == s.hitContext;
		auto* target = Game::Get().Resolve(hit->target);
		if (target && target->Is(RE::FormType::ActorCharacter)) {
			InfoOf(target).health -= hit->totalDamage;
			s.damageApplied = hit->totalDamage;
		}
		// While handling the hit the game asks which impact to show.
		s.impactUsed = Entry<ImpactFunction>(Site::kImpactData)(hit);
		return kHitDataResult;
	}

	RE::BGSImpactData* GAME_ABI ImpactDataFunction(void* a, void* b, void* c, void* d, void* e, void* f)
	{
		auto& s = S();
		s.impactFunctionCalled = true;
		const void* passed[] = { b, c, d, e, f };
		for (std::size_t i = 0; i < 5; ++i)
			s.impactArgumentsIntact = s.impactArgumentsIntact && reinterpret_cast<std::uint64_t>(passed[i]) == kImpactArgument[i];
		const auto found = s.gameImpacts.find(static_cast<const RE::HitData*>(a));
		if (found == s.gameImpacts.end()) {
			s.impactArgumentsIntact = false;
			return nullptr;
		}
		return found->second;
	}

	std::uint32_t Game::RunDamageFunction(RE::HitData* hit)
	{
		Entry<DamageFunction>(Site::kDamage)(hit);
		return DamageSiteMismatch();
	}

	Strike Game::StrikeWith(const Shot& shot)
	{
		auto& s = state();
		auto& arena = s.arena;

		auto* projectile = arena.New<RE::Projectile>();
		RegisterForm(s, projectile, shot.type, 0, {});
		RegisterReference(s, projectile);
		projectile->vtable = ProjectileTable(s);
		projectile->flags = shot.flags;
		projectile->shooter = HandleOf(shot.shooter);
		projectile->weaponSource = shot.weapon;
		projectile->ammoSource = shot.ammo;
		projectile->livingTime = shot.livingTime;
		projectile->distanceMoved = shot.distanceMoved;
		projectile->linearVelocity = shot.velocity;
		projectile->impactResult = shot.impactResult;
		auto& impacts = projectile->impacts;
		impacts.data = arena.NewArray<RE::Projectile::ImpactData*>(shot.impacts.size());
		impacts.capacity = impacts.size = static_cast<std::uint32_t>(shot.impacts.size());
		for (std::size_t i = 0; i < shot.impacts.size(); ++i) {
			const auto& record = shot.impacts[i];
			auto* impact = arena.New<RE::Projectile::ImpactData>();
			impact->desiredTargetLoc = record.point;
			impact->negativeVelocity = { -shot.velocity.x, -shot.velocity.y, -shot.velocity.z };
			impact->collidee = record.noCollidee ? RE::ObjectRefHandle{}
			                   : record.collidee ? record.collidee
			                                     : HandleOf(shot.target);
			impact->damageRootNode = record.node;
			impact->impactResult = record.result;
			impacts.data[i] = impact;
		}
		if (!shot.impacts.empty())
			projectile->position = shot.impacts.front().point;

		auto* hit = arena.New<RE::HitData>();
		hit->hitPosition = shot.hitPositionSet ? shot.hitPosition
		                   : shot.impacts.empty() ? RE::NiPoint3{}
		                                          : shot.impacts.front().point;
		hit->hitDirection = shot.velocity;
		hit->aggressor = HandleOf(shot.shooter);
		hit->target = HandleOf(shot.target);
		hit->physicalDamage = shot.damage;
		hit->totalDamage = shot.damage;
		hit->weapon = shot.weapon;
		s.gameImpacts[hit] = shot.gameImpact;

		Strike strike;
		strike.projectile = projectile;
		strike.hit = hit;
		RunDamageFunction(hit);
		s.virtualCalled = false;
		s.resultAtVirtualCall = RE::ImpactResult::kNone;
		strike.projectileCallResult = Entry<ProjectileFunction>(Site::kProjectileImpact)(projectile);
		strike.virtualCalled = s.virtualCalled;
		strike.resultAtVirtualCall = s.resultAtVirtualCall;
		return strike;
	}

	ShotResult Game::ProcessHit(const Strike& strike)
	{
		auto& s = state();
		if (!s.hitContext)
			s.hitContext = s.arena.New<std::uint64_t>();
		s.hitProcessed = false;
		s.hitContextIntact = false;
		s.impactFunctionCalled = false;
		s.impactArgumentsIntact = true;
		s.impactUsed = nullptr;
		s.damageApplied = 0.0F;

		const auto misaligned = MisalignedCalls();
		const auto result = Entry<HitFunction>(Site::kHitData)(s.hitContext, strike.hit);

		ShotResult out;
		out.strike = strike;
		out.damageApplied = s.damageApplied;
		out.impactUsed = s.impactUsed;
		out.hitProcessed = s.hitProcessed;
		out.gameImpactFunctionCalled = s.impactFunctionCalled;
		out.impactArgumentsIntact = s.impactArgumentsIntact;
		out.hitContextIntact = s.hitContextIntact;
		out.hitResultIntact = result == kHitDataResult;
		out.projectileImpactResult = strike.projectile->impactResult;
		out.impactRecordResult = strike.projectile->impacts.empty() ? RE::ImpactResult::kNone
		                                                            : strike.projectile->impacts[0]->impactResult;
		out.damageSiteMismatch = DamageSiteMismatch();
		out.misalignedCalls = MisalignedCalls() - misaligned;
		return out;
	}

	ShotResult Game::FireArrow(const Shot& shot)
	{
		return ProcessHit(StrikeWith(shot));
	}
}
