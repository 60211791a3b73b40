#pragma once
// The impact handler as a literal reading of its rules would write it: every pattern
// through std::regex_match (compiled once, at set-up), the node search testing the
// patterns before the distance. It decides exactly what Tarsivel::OnProjectileImpact
// decides, so the two can be timed side by side.

#include "RE/Skyrim.h"

namespace baseline
{
	// Compiles std::regex twins of every pattern in the loaded settings.
	void Prepare();

	// Returns the multiplier of the pending hit it would queue (0 when none).
	float OnProjectileImpact(RE::Projectile* projectile, RE::TESObjectREFR* target, RE::Projectile::ImpactData* impact);

	// The hit node the literal search finds.
	[[nodiscard]] RE::NiNode* LocateHitNode(RE::Actor* target, const RE::Projectile::ImpactData& impact);
}
