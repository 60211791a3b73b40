#pragma once
// The humanoid skeleton as the game world builds it (sim::BuildHumanoid, the only place that
// lists its nodes): names, places, hitboxes. Read from a world built for the purpose.

#include <cstddef>
#include <string>
#include <vector>

#include "scenario/Scenario.h"

namespace scenario
{
	struct SkeletonNode
	{
		std::string name;
		std::string parent;  // empty at the root
		Vec3 offset{};       // from the actor's position (its feet)
		bool hitbox{ false };
		bool leaf{ false };  // a mesh, not a node: the game never reports it as struck
		std::size_t depth{ 0 };
	};

	// In tree order, parents before children. Boots a game of its own when none is booted.
	[[nodiscard]] const std::vector<SkeletonNode>& HumanoidSkeleton();
}
