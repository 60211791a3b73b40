// One arrow as the game plays it: the projectile and hit data are built here, then the image's
// own machine code runs the damage function, the projectile-impact function and the hit-data
// function, which asks the impact-data function for the impact it shows.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "Arrow.h"
#include "State.h"
#include "World.h"

namespace sim
{
	namespace
	{
		// What the hit-data function returns to its caller, so passing it on can be checked.
		constexpr std::uintptr_t kHitDataResult = 0x7A7A'0000'1234'5678ULL;
		constexpr std::uintptr_t kProjectileVirtualResult = 0x5C05'C05C'0000'0001ULL;

		// The game allocates each kind of projectile at its own size.
		std::size_t ProjectileSize(RE::FormType type, RE::Layout layout)
		{
			return static_cast<std::size_t>(type == RE::FormType::ProjectileArrow ? RE::ArrowProjectile::kSize.In(layout)
			                                                                      : RE::MissileProjectile::kSize.In(layout));
		}

		// Zeroed storage of `size` bytes: a forgotten strike's, else the arena's.
		void* Storage(State& s, std::size_t size)
		{
			// Spare storage is filed by exact byte size, so a record is reused only for a request
			// of the same size. Indexing a size not seen before creates its empty list.
			auto& spare = s.spareRecords[size];
			if (spare.empty())
				return s.arena.Allocate(size, 16);
			void* bytes = spare.back();
			spare.pop_back();
			// The constructor that follows covers only sizeof(T). A projectile's storage can be
			// longer than that, and without this its tail would keep the previous shot's fields.
			std::memset(bytes, 0, size);
			return bytes;
		}

		template <class T>
		T* NewShotRecord(State& s, std::size_t size = sizeof(T))
		{
			// The larger of the two sizes wins: the layout's size may be smaller than the C++ type
			// built in it. Forget files the projectile under the same maximum.
			return ::new (Storage(s, size > sizeof(T) ? size : sizeof(T))) T{};
		}

		template <class T>
		void Append(RE::BSSimpleList<T>& list, T item, Arena& arena)
		{
			// The list's head is itself the first node, held inside the list, so a single item
			// needs no allocation. Only later items take a node from the arena.
			if (list.empty()) {
				list.head.item = item;
				return;
			}
			auto* last = &list.head;
			while (last->next)
				last = last->next;
			last->next = arena.New<typename RE::BSSimpleList<T>::Node>();
			last->next->item = item;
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

	std::uintptr_t GAME_ABI ProjectileImpactVirtual(void* self)
	{
		auto& s = BootedState();
		s.virtualCalled = true;
		// The impact result is sampled at the moment of the call, so a change made earlier in the
		// projectile-impact function shows here. ProcessHit reads the field again after the hit,
		// and the two can be compared. A null projectile records kNone.
		const auto* missile = self ? static_cast<RE::Projectile*>(self)->AsMissile() : nullptr;
		s.resultAtVirtualCall = missile ? missile->impactResult(s.layout) : RE::ImpactResult::kNone;
		return kProjectileVirtualResult;
	}

	std::uintptr_t GAME_ABI HitDataFunction(void* context, RE::HitData* hit)
	{
		auto& s = BootedState();
		s.hitProcessed = true;
		s.hitContextIntact = context == s.hitContext;
		auto* target = Game::Get().Resolve(hit->target);
		// A target that doesn't resolve, or isn't an actor, takes no damage and leaves
		// damageApplied at the 0 set by ProcessHit. The impact is still asked for below.
		if (target && target->Is(RE::FormType::ActorCharacter)) {
			auto& info = InfoOf(target);
			// Health isn't clamped: 30 health and a hit of 40 leave -10, and the actor is marked
			// dead.
			info.health -= hit->totalDamage;
			// As in the game, an actor whose health reaches 0 dies.
			if (info.health <= 0.0F)
				info.dead = true;
			s.damageApplied = hit->totalDamage;
		}
		// While handling the hit the game asks which impact to show.
		s.impactUsed = Entry<ImpactFunction>(Site::kImpactData)(hit);
		return kHitDataResult;
	}

	RE::BGSImpactData* GAME_ABI ImpactDataFunction(void* a, void* b, void* c, void* d, void* e, void* f)
	{
		// In the Windows x64 convention the first four arguments travel in registers and the last
		// two on the stack, so comparing b to f covers both. The flag is only ever cleared here;
		// ProcessHit sets it to true before each hit.
		auto& s = BootedState();
		s.impactFunctionCalled = true;
		const void* passed[] = { b, c, d, e, f };
		for (std::size_t i = 0; i < 5; ++i)
			s.impactArgumentsIntact = s.impactArgumentsIntact && reinterpret_cast<std::uint64_t>(passed[i]) == kImpactArgument[i];
		const auto found = s.gameImpacts.find(static_cast<const RE::HitData*>(a));
		// StrikeWith stores an entry for each hit, even when the shot's impact is null. A miss
		// therefore means the first argument isn't the hit data that was passed, and it counts as
		// a damaged argument.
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

	RE::Projectile* Game::MakeProjectile(const Shot& shot)
	{
		auto& s = state();
		auto& arena = s.arena;

		if (shot.type != RE::FormType::ProjectileArrow && shot.type != RE::FormType::ProjectileMissile)
			throw std::invalid_argument("sim: a shot is an arrow or a missile");
		const auto layout = s.layout;
		auto* projectile = NewShotRecord<RE::Projectile>(s, ProjectileSize(shot.type, layout));
		// Both registrations are undone by Forget, which finds the form and the reference by these
		// same pointers.
		RegisterForm(s, projectile->AsForm(), shot.type, 0, {});
		RegisterReference(s, projectile->AsReference(), s.tables.projectile);
		projectile->flags(layout) = shot.flags;
		projectile->shooter(layout) = HandleOf(shot.shooter);
		projectile->weaponSource(layout) = shot.weapon;
		projectile->ammoSource(layout) = shot.ammo;
		projectile->livingTime(layout) = shot.livingTime;
		projectile->distanceMoved(layout) = shot.distanceMoved;
		projectile->linearVelocity(layout) = shot.velocity;
		projectile->AsMissile()->impactResult(layout) = shot.impactResult;
		auto& impacts = projectile->impacts(layout);
		for (const auto& record : shot.impacts) {
			auto* impact = NewShotRecord<RE::ImpactData>(s);
			impact->desiredTargetLoc = record.point;
			impact->negativeVelocity = { -shot.velocity.x, -shot.velocity.y, -shot.velocity.z };
			// noCollidee wins over everything and gives an empty handle. Otherwise the record's
			// own collidee is used, and the shot's target only when the record names none.
			impact->collidee = record.noCollidee ? RE::ObjectRefHandle{}
			                   : record.collidee ? record.collidee
			                                     : HandleOf(shot.target);
			impact->damageRootNode = record.node;
			impact->impactResult = record.result;
			Append(impacts, impact, arena);
		}
		if (!shot.impacts.empty())
			projectile->AsReference()->location = shot.impacts.front().point;
		return projectile;
	}

	// Plays the first half of the flow: the damage function, then the projectile-impact function.
	// No health changes yet, as that happens in HitDataFunction, which ProcessHit reaches.
	Strike Game::StrikeWith(const Shot& shot)
	{
		auto& s = state();
		auto* projectile = MakeProjectile(shot);

		auto* hit = NewShotRecord<RE::HitData>(s);
		// An explicit position comes first, then the first impact's point, then the origin for a
		// shot without impacts.
		hit->hitPosition = shot.hitPositionSet ? shot.hitPosition
		                   : shot.impacts.empty() ? RE::NiPoint3{}
		                                          : shot.impacts.front().point;
		hit->hitDirection = shot.velocity;
		hit->aggressor = HandleOf(shot.shooter);
		hit->target = HandleOf(shot.target);
		hit->physicalDamage = shot.damage;
		hit->totalDamage = shot.damage;
		hit->weapon = shot.weapon;
		// ImpactDataFunction looks the impact up by the hit's address, so this entry must exist
		// before ProcessHit. Assigning also replaces any value left under a reused address.
		s.gameImpacts[hit] = shot.gameImpact;

		Strike strike;
		strike.projectile = projectile;
		strike.hit = hit;
		RunDamageFunction(hit);
		// Cleared just before the call, so that both values copied into the strike come from this
		// projectile and not from an earlier one.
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
		// One context serves every hit until the state is replaced. HitDataFunction only compares
		// its address.
		if (!s.hitContext)
			s.hitContext = s.arena.New<std::uint64_t>();
		s.hitProcessed = false;
		s.hitContextIntact = false;
		s.impactFunctionCalled = false;
		// Starts true because ImpactDataFunction can only clear it. If that function never runs it
		// stays true, so read it together with gameImpactFunctionCalled.
		s.impactArgumentsIntact = true;
		s.impactUsed = nullptr;
		s.damageApplied = 0.0F;

		// The counter runs on across hits; the difference taken below gives this hit's share.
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
		out.projectileImpactResult = strike.projectile->AsMissile()->impactResult(s.layout);
		const auto* first = strike.projectile->impacts(s.layout).front();
		out.impactRecordResult = first ? first->impactResult : RE::ImpactResult::kNone;
		out.damageSiteMismatch = DamageSiteMismatch();
		out.misalignedCalls = MisalignedCalls() - misaligned;
		return out;
	}

	// Takes a strike out of the game's tables and keeps its storage for later shots. Nothing is
	// destroyed, so the projectile's fields can still be read down to the last line. Call it once
	// per strike and don't use its pointers afterwards: the next shot may be built in the same
	// bytes. Without a projectile nothing is released, the hit included.
	void Game::Forget(const Strike& strike)
	{
		auto& s = state();
		auto* projectile = strike.projectile;
		if (!projectile)
			return;
		auto* reference = projectile->AsReference();
		if (const auto found = s.references.find(reference); found != s.references.end()) {
			s.handles.erase(found->second.handle.native);
			s.references.erase(found);
		}
		// The search runs from the back, where recent forms are. A reverse iterator's base()
		// points one past its element, so it is advanced once first to erase the form that was
		// found.
		if (const auto form = std::find(s.forms.rbegin(), s.forms.rend(), projectile->AsForm()); form != s.forms.rend())
			s.forms.erase(std::next(form).base());
		const auto keep = [&](void* bytes, std::size_t size) { s.spareRecords[size].push_back(bytes); };
		// Only the first impact record has storage of its own; further ones hang in list nodes.
		auto& impacts = projectile->impacts(s.layout);
		// With two or more impacts none is kept, not even the first. They stay in the arena until
		// it goes.
		if (auto* first = impacts.front(); first && !impacts.head.next)
			keep(first, sizeof(RE::ImpactData));
		if (strike.hit) {
			s.gameImpacts.erase(strike.hit);
			keep(strike.hit, sizeof(RE::HitData));
		}
		// The size must equal the one NewShotRecord asked Storage for, or later shots of this type
		// would never find these bytes.
		keep(projectile, std::max(ProjectileSize(projectile->GetFormType(), s.layout), sizeof(RE::Projectile)));
	}

	ShotResult Game::FireArrow(const Shot& shot)
	{
		return ProcessHit(StrikeWith(shot));
	}
}
