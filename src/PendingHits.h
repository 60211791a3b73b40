#pragma once
// The hand-over between the impact handler and the game's hit processing: the impact handler
// queues what it decided for a hit; the hit-data hook finds the entry when the game builds
// that hit, scales its damage and puts the chosen impact in force for the game's call.
//
// The queue is a fixed ring of kPendingHitCapacity entries kept in order of age, so neither
// the append nor the hit-data hook ever allocates, and an append to a full queue is O(1). It holds the entries of the last tenth of a
// second, usually a few; when it is full the append drops the oldest entry, which has long
// expired and only waits for the next hit-data call to be purged. Every entry queued, consumed,
// purged or dropped is written as a debugger line (DebugTrace.h), by its place in the queue.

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

	inline constexpr std::size_t kPendingHitCapacity = 256;

	// The total damage of the last hit-data record the damage patch saw. Shared with machine code.
	extern float CapturedHitDamage asm("TarsivelCapturedHitDamage");
	// While non-null, the impact-data hook answers every request with it. Shared with machine code.
	extern RE::BGSImpactData* ImpactOverride asm("TarsivelImpactOverride");

	// Adds `hit` as the newest entry, under the queue's mutex.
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
