// The hit node locator: reported node, nearest-node search, the SHIELD rule.

#include "HitNode.h"

#include <string_view>

#include "Settings.h"

namespace Tarsivel
{
	namespace
	{
		float SquaredDistance(const RE::NiPoint3& a, const RE::NiPoint3& b) noexcept
		{
			const float dx = a.x - b.x;
			const float dy = a.y - b.y;
			const float dz = a.z - b.z;
			return dx * dx + dy * dy + dz * dz;
		}

		bool Eligible(std::string_view name, bool playerTarget)
		{
			if (Settings::LocationExclude.Matches(name))
				return false;
			return !playerTarget || Settings::PlayerNodeInclude.Matches(name);
		}

		bool IsShieldName(std::string_view name) noexcept
		{
			constexpr std::string_view kShield = "SHIELD";
			if (name.size() != kShield.size())
				return false;
			for (std::size_t i = 0; i < kShield.size(); ++i) {
				const char c = name[i];
				const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
				if (upper != kShield[i])
					return false;
			}
			return true;
		}
	}

	RE::NiNode* FindClosestNode(RE::NiNode* node, const RE::NiPoint3& point, float& distance, bool playerTarget,
		bool exempt)
	{
		RE::NiNode* best = nullptr;
		float bestDistance = kHitNodeSearchLimit;

		for (auto* child : *node) {
			auto* childNode = child ? child->AsNode() : nullptr;
			if (!childNode)
				continue;
			float childDistance = kHitNodeSearchLimit;
			auto* found = FindClosestNode(childNode, point, childDistance, playerTarget, false);
			if (childDistance < bestDistance) {
				best = found;
				bestDistance = childDistance;
			}
		}

		distance = bestDistance;
		if (!(exempt || playerTarget || node->object.collisionObject))
			return best;

		// The distance decides before the patterns: a farther node loses whether or
		// not it is eligible, so the patterns run only for a node that could win.
		// A distance that is not a number never wins.
		const float d = SquaredDistance(node->object.world.translate, point);
		if (!(d <= bestDistance) || !Eligible(node->object.name.view(), playerTarget))
			return best;
		distance = d;
		return node;
	}

	RE::NiNode* LocateHitNode(RE::Actor* target, const RE::Projectile::ImpactData& impact)
	{
		RE::NiNode* candidate = nullptr;
		if (impact.damageRootNode && !Settings::IgnoreHitboxCheck) {
			candidate = impact.damageRootNode;
		} else {
			auto* root3D = target->Get3D();
			auto* root = root3D ? root3D->AsNode() : nullptr;
			if (!root)
				return nullptr;
			float distance = kHitNodeSearchLimit;
			candidate = FindClosestNode(root, impact.desiredTargetLoc, distance, target->IsPlayerRef(),
				Settings::IgnoreHitboxCheck);
			if (!candidate)
				return nullptr;
		}

		auto* parent = candidate->object.parent;
		return parent && IsShieldName(parent->object.name.view()) ? parent : candidate;
	}
}
