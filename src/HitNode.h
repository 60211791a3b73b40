#pragma once
// The hit node: which node of the target's scene graph an impact counts as struck.
// The game's own report wins unless IgnoreHitboxCheck; otherwise the nearest
// eligible node is searched. Nothing here allocates.

#include "RE/Skyrim.h"

namespace Tarsivel
{
	// Squared distance of 1000 game units: nothing farther is ever a hit node.
	inline constexpr float kHitNodeSearchLimit = 1000000.0F;

	// The nearest eligible node at or below `node`, or null; `distance` receives its
	// squared distance (kHitNodeSearchLimit when null). On a tie a node beats its
	// descendants and an earlier child beats a later one. `exempt` lifts the
	// hitbox requirement for `node` itself, not for its descendants.
	[[nodiscard]] RE::NiNode* FindClosestNode(RE::NiNode* node, const RE::NiPoint3& point, float& distance,
		bool playerTarget, bool exempt);

	// The node that `impact` struck on `target`, with a child of a SHIELD node
	// counted as the SHIELD node itself; null when none is found.
	[[nodiscard]] RE::NiNode* LocateHitNode(RE::Actor* target, const RE::Projectile::ImpactData& impact);
}
