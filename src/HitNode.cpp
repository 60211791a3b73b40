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
			if (Settings::Options.LocationExclude.Matches(name))
				return false;
			return !playerTarget || Settings::Options.PlayerNodeInclude.Matches(name);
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

	namespace
	{
		struct Search
		{
			const RE::NiPoint3& point;
			bool playerTarget;
			RE::NiNode* best;
			float bestDistance;
		};

		// In pre-order (a node before its children, children in order) with the best so far
		// passed down: a later node must be strictly nearer, which gives ties to a node over its
		// descendants and to an earlier child over a later one. Only the searched node itself may
		// lie at exactly the limit. The distance decides before the patterns, so they run only for
		// a node nearer than every eligible one seen so far. A distance that is not a number never
		// wins.
		void Visit(RE::NiNode* node, Search& search, bool top, bool exempt)
		{
			if (exempt || search.playerTarget || node->object.collisionObject) {
				const float d = SquaredDistance(node->object.world.translate, search.point);
				const bool nearer = top ? d <= search.bestDistance : d < search.bestDistance;
				if (nearer && Eligible(node->object.name.view(), search.playerTarget)) {
					search.best = node;
					search.bestDistance = d;
				}
			}
			for (auto* child : *node) {
				if (auto* childNode = child ? child->AsNode() : nullptr)
					Visit(childNode, search, false, false);
			}
		}
	}

	RE::NiNode* FindClosestNode(RE::NiNode* node, const RE::NiPoint3& point, float& distance, bool playerTarget,
		bool exempt)
	{
		Search search{ point, playerTarget, nullptr, kHitNodeSearchLimit };
		Visit(node, search, true, exempt);
		distance = search.bestDistance;
		return search.best;
	}

	RE::NiNode* LocateHitNode(RE::Actor* target, const RE::Projectile::ImpactData& impact)
	{
		RE::NiNode* candidate = nullptr;
		if (impact.damageRootNode && !Settings::Options.IgnoreHitboxCheck) {
			candidate = impact.damageRootNode;
		} else {
			auto* root3D = target->Get3D();
			auto* root = root3D ? root3D->AsNode() : nullptr;
			if (!root)
				return nullptr;
			float distance = kHitNodeSearchLimit;
			candidate = FindClosestNode(root, impact.desiredTargetLoc, distance, target->IsPlayerRef(),
				Settings::Options.IgnoreHitboxCheck);
			if (!candidate)
				return nullptr;
		}

		auto* parent = candidate->object.parent;
		return parent && IsShieldName(parent->object.name.view()) ? parent : candidate;
	}
}
