#pragma once
// Health-scaled chances: how hard a hit is against the target's base health
// scales a percent chance, and one draw of the C library decides it.

#include <cstdint>

#include "RE/Skyrim.h"

namespace Tarsivel
{
	// The scaling of a chance for a hit of `damage` against `health`, with the
	// configured fraction `f` (INI value / 100). A factor that would be undefined
	// (NaN) is 1.0, so a nonsense hit leaves the configured chance alone.
	[[nodiscard]] float HealthChanceFactor(float f, float damage, float health, bool cap) noexcept;

	// The same, reading the target's base Health; no target counts as health 0.
	[[nodiscard]] float HealthChanceFactor(float f, float damage, const RE::Actor* target, bool cap);

	// chance x factor in float, truncated toward zero, saturated to the 32-bit range
	// (an infinite factor makes the chance certain, or impossible when negative).
	[[nodiscard]] std::int32_t ScaledChance(std::int32_t chance, float factor) noexcept;

	// One draw of rand() % 100, 0 to 99. The generator is never seeded here: the
	// game's own state decides.
	[[nodiscard]] std::int32_t DrawPercent() noexcept;

	// Draws once and passes when the draw is at most `chance`.
	[[nodiscard]] bool RollPercent(std::int32_t chance) noexcept;
}
