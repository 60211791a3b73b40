#pragma once
// The hit evaluation: what an arrow that strikes an actor does, by where it strikes.

#include <cstdint>

#include "RE/Skyrim.h"

namespace Tarsivel
{
	// Performance-counter ticks per second, read once at load.
	extern std::int64_t PerformanceFrequency;

	// Judges one projectile impact before the game handles it.
	void OnProjectileImpact(RE::Projectile* projectile, RE::TESObjectREFR* target, RE::Projectile::ImpactData* impact);
}
