#pragma once
// The hand-over between the impact handler and the game's hit processing: the impact handler
// queues what it decided for a hit; the hit-data hook finds the entry when the game builds
// that hit, scales its damage and puts the chosen impact in force for the game's call.
//
// The queue is a ring kept in order of age, so that consuming the oldest entry moves nothing.
// It holds the entries of the last tenth of a second, usually a few; an entry ends only when a
// hit consumes it or a hit-data call purges it after its expiry. When the ring is full the
// append, in the impact handler, doubles it; the hit-data hook never allocates. Its first
// kPendingHitStartCapacity slots are made when the library is loaded, so an impact allocates
// nothing until that many wait at once. Every entry queued, consumed or purged is written as a
// debugger line (DebugTrace.h), by its place in the queue.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "RE/Skyrim.h"

namespace Hooks
{
	struct PendingHit
	{
		RE::Actor* shooter;  // never null in the queue; borrowed, not counted
		RE::Actor* target;
		RE::NiPoint3 position;      // the impact point, compared exactly with the hit position
		float multiplier;           // product of the applying rules' multipliers
		RE::BGSImpactData* impact;  // the impact chosen by the rules, or null
		std::int64_t expiry;        // performance counter value after which the entry is purged
	};

	inline constexpr std::size_t kPendingHitStartCapacity = 256;

	// The total damage of the last hit-data record the damage patch saw. Shared with machine code.
	extern float CapturedHitDamage asm("TarsivelCapturedHitDamage");
	// While non-null, the impact-data hook answers every request with it. Shared with machine code.
	extern RE::BGSImpactData* ImpactOverride asm("TarsivelImpactOverride");

	// Adds `hit` as the newest entry, under the queue's mutex; std::bad_alloc when the ring is
	// full and cannot grow.
	void AppendPendingHit(const PendingHit& hit);

	// The game's hit-data function at the hooked site: (context passed through, hit data).
	using HitDataFunction = std::uintptr_t(GAME_ABI*)(void* context, RE::HitData* hit);

	// The hit-data hook's work once the hit's references are resolved: consume the matching
	// entry, call `game` under the queue's mutex with the override in force, clear the override
	// and purge expired entries. Returns the game's result.
	std::uintptr_t ProcessHit(RE::TESObjectREFR* aggressor, RE::TESObjectREFR* target, HitDataFunction game,
		void* context, RE::HitData* hit) noexcept;

	// For tests: an empty queue, no override, no captured damage.
	void ResetPendingHits() noexcept;
	// For tests: a copy of the queue, oldest first.
	[[nodiscard]] std::vector<PendingHit> PendingHitsSnapshot();
}
