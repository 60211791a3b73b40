// The humanoid skeleton's layout, taken from a humanoid the world builds at the origin.
#include "scenario/Skeleton.h"

#include "sim/Game.h"
#include "sim/Skeleton.h"

namespace scenario
{
	namespace
	{
		// Goes depth first and adds an object before its children, so a parent stands ahead of
		// them in `out`.
		void Walk(const RE::NiAVObject* object, const std::string& parent, std::size_t depth,
			std::vector<SkeletonNode>& out)
		{
			// A node's list of children can have empty slots.
			if (!object)
				return;
			const auto& at = object->world.translate;
			const auto* node = object->AsNode();
			out.push_back(SkeletonNode{ object->GetName(), parent, Vec3{ at.x, at.y, at.z }, object->collisionObject != nullptr,
				node == nullptr, depth });
			if (node)
				for (const auto* child : *node)
					Walk(child, object->GetName(), depth + 1, out);
		}

		std::vector<SkeletonNode> Build()
		{
			// Boots a game only when none is running, and shuts down only the one it booted, so a
			// game in progress is left as it was.
			const bool own = !sim::Game::Booted();
			if (own) {
				sim::GameOptions options;
				options.version = sim::FixedRuntime().value_or(options.version);  // any runtime has the same humanoid
				sim::Game::Boot(options);
			}
			std::vector<SkeletonNode> nodes;
			Walk(sim::BuildHumanoid({ 0.0F, 0.0F, 0.0F })->AsObject(), {}, 0, nodes);
			if (own)
				sim::Game::Shutdown();
			return nodes;
		}
	}

	const std::vector<SkeletonNode>& HumanoidSkeleton()
	{
		// Built at the first call and kept, so later calls neither boot a game nor walk the tree
		// again.
		static const std::vector<SkeletonNode> nodes = Build();
		return nodes;
	}
}
