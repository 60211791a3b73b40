// The hit node: the search over a small tree (ties, limits, eligibility) and the
// choice between the reported and the searched node, with the SHIELD rule.

#include <cmath>
#include <ostream>
#include <limits>
#include <optional>

#include "HitNode.h"
#include "HitWorld.h"

namespace
{
	using RE::NiPoint3;
	using Tarsivel::FindClosestNode;
	using Tarsivel::kHitNodeSearchLimit;
	using Tarsivel::LocateHitNode;

	// Root (no hitbox) at the origin:
	//   A (100,0,0) hitbox          > A1 (100,0,0) hitbox, at its parent's place
	//   B (0,100,0) hitbox
	//   Bare (0,0,50), no hitbox    > Deep (0,0,60) hitbox
	//   an empty slot, a leaf "Leaf" at the origin
	//   "" (0,-100,0) hitbox, nameless
	struct Tree
	{
		RE::NiNode* root;
	};

	// Positions are in world space, which is why A1 repeats the coordinates of its parent instead
	// of giving an offset. The order of creation matters as well: A comes before B, and the tie
	// between them goes to the earlier one.
	Tree BuildTree()
	{
		auto* root = sim::MakeNode("Root", { 0, 0, 0 }, false);
		auto* a = sim::MakeNode("A", { 100, 0, 0 }, true, root);
		sim::MakeNode("A1", { 100, 0, 0 }, true, a);
		sim::MakeNode("B", { 0, 100, 0 }, true, root);
		auto* bare = sim::MakeNode("Bare", { 0, 0, 50 }, false, root);
		sim::MakeNode("Deep", { 0, 0, 60 }, true, bare);
		// A null child that the walk has to step over, with further children after it.
		sim::AddEmptySlot(root);
		// A leaf is not a node, so it is no candidate even where it lies nearest to the point.
		sim::MakeLeaf("Leaf", { 0, 0, 0 }, root);
		sim::MakeNode("", { 0, -100, 0 }, true, root);
		return { root };
	}

	struct SearchCase
	{
		const char* what;
		NiPoint3 point;
		// For the player the hitbox is not required of any node; PlayerNodeInclude decides
		// instead, and LocationExclude still applies.
		bool playerTarget;
		// Lifts the need for a hitbox from the searched root alone, not from the nodes below it.
		bool exempt;
		const char* exclude;        // LocationExclude; null: the default
		const char* playerInclude;  // PlayerNodeInclude; null: the default
		const char* expected;       // null: no node
		// The squared distance, so 10 units give 100. When no node is found it is the search
		// limit.
		float distance;
	};
	void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.what; }

	class Search : public hit::World, public testing::WithParamInterface<SearchCase>
	{
	};

	TEST_P(Search, FindsTheNearestEligibleNode)
	{
		const auto& c = GetParam();
		if (c.exclude)
			Settings::Options.LocationExclude = Settings::Pattern::Compile(c.exclude);
		if (c.playerInclude)
			Settings::Options.PlayerNodeInclude = Settings::Pattern::Compile(c.playerInclude);
		const auto tree = BuildTree();

		// A negative start cannot be a squared distance, so the final check also proves that the
		// search writes this output when it finds nothing.
		float distance = -1.0F;
		auto* found = FindClosestNode(tree.root, c.point, distance, c.playerTarget, c.exempt);
		if (c.expected) {
			ASSERT_NE(found, nullptr) << c.what;
			EXPECT_EQ(std::string_view{ found->GetName() }, c.expected) << c.what;
		} else {
			EXPECT_EQ(found, nullptr) << c.what << ": found " << (found ? found->GetName() : "");
		}
		EXPECT_FLOAT_EQ(distance, c.distance) << c.what;
	}

	// Some distances worked out: from (50, 50, 0) both A and B are 2500 + 2500 = 5000 away. From
	// (0, 0, 52) Bare is at 4 but has no hitbox, so Deep wins with 8 x 8 = 64. At the nameless
	// node's own place the next best is Deep, 10000 + 3600 = 13600. With a point that is not a
	// number no distance compares as nearer, so nothing is chosen.
	INSTANTIATE_TEST_SUITE_P(Tree, Search,
		testing::Values(
			SearchCase{ "parent and child at one place: the parent", { 100, 0, 10 }, false, false, nullptr, nullptr, "A", 100 },
			SearchCase{ "siblings at one distance: the earlier", { 50, 50, 0 }, false, false, nullptr, nullptr, "A", 5000 },
			SearchCase{ "a nearer node without hitbox loses", { 0, 0, 52 }, false, false, nullptr, nullptr, "Deep", 64 },
			SearchCase{ "a node below one without hitbox is found", { 0, 0, 61 }, false, false, nullptr, nullptr, "Deep", 1 },
			SearchCase{ "exempt root: no hitbox needed", { 0, 0, 5 }, false, true, nullptr, nullptr, "Root", 25 },
			SearchCase{ "exempt lifts the root only", { 0, 0, 40 }, false, true, nullptr, nullptr, "Deep", 400 },
			SearchCase{ "player target: every node", { 0, 0, 49 }, true, false, nullptr, nullptr, "Bare", 1 },
			SearchCase{ "player target: PlayerNodeInclude filters", { 0, 0, 49 }, true, false, nullptr, "A|B|Deep", "Deep", 121 },
			SearchCase{ "default exclude: the nameless node is never chosen", { 0, -100, 0 }, false, false, nullptr, nullptr, "Deep", 13600 },
			SearchCase{ "excluded parent, its child still found", { 100, 0, 10 }, false, false, "A", nullptr, "A1", 100 },
			SearchCase{ "exclusion by pattern", { 100, 0, 10 }, false, false, "A.*", nullptr, "Deep", 12500 },
			SearchCase{ "player's include and exclude together", { 0, 0, 49 }, true, false, "Bare", ".*", "Deep", 121 },
			SearchCase{ "everything beyond 1000 units", { 5000, 0, 0 }, false, false, nullptr, nullptr, nullptr, kHitNodeSearchLimit },
			SearchCase{ "nothing eligible", { 100, 0, 0 }, false, false, ".*", nullptr, nullptr, kHitNodeSearchLimit },
			SearchCase{ "a point that is not a number", { std::numeric_limits<float>::quiet_NaN(), 0, 0 }, true, true, nullptr, nullptr, nullptr, kHitNodeSearchLimit }));

	struct LimitCase
	{
		const char* what;
		// Also the expected result once squared, as the point is placed level with the tested
		// node.
		float x;          // the node's distance along x from the point at the origin
		bool rootHitbox;  // the node is the searched root itself, else its only child
		bool found;
	};
	void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.what; }

	class Limit : public hit::World, public testing::WithParamInterface<LimitCase>
	{
	};

	// Distances squared to exactly 1000000.0 and just past it.
	TEST_P(Limit, NothingFartherThanAThousandUnits)
	{
		const auto& c = GetParam();
		// When the child is tested, the root sits 5000 units up without a hitbox and cannot be the
		// answer. When the root is tested, the point is raised to the same height, so only x
		// counts.
		auto* root = sim::MakeNode("Root", { c.rootHitbox ? c.x : 0.0F, 0, 5000 }, c.rootHitbox);
		if (!c.rootHitbox)
			sim::MakeNode("Child", { c.x, 0, 0 }, true, root);

		float distance = 0.0F;
		auto* found = FindClosestNode(root, { 0, 0, c.rootHitbox ? 5000.0F : 0.0F }, distance, false, false);
		EXPECT_EQ(found != nullptr, c.found) << c.what;
		if (found)
			EXPECT_EQ(distance, c.x * c.x) << c.what;
		else
			EXPECT_EQ(distance, kHitNodeSearchLimit) << c.what;
	}

	// The root is accepted up to and including the limit, 1000 x 1000 = 1000000. A child has to be
	// strictly nearer than the best distance so far, which starts at the limit, so the same
	// distance fails for it. Changing either comparison breaks one of these cases.
	INSTANTIATE_TEST_SUITE_P(Limits, Limit,
		testing::Values(LimitCase{ "root at exactly the limit", 1000.0F, true, true },
			LimitCase{ "root just past the limit", 1000.001F, true, false },
			LimitCase{ "child at exactly the limit never beats it", 1000.0F, false, false },
			LimitCase{ "child just inside", 999.99F, false, true }));

	class Locate : public hit::World
	{
	protected:
		RE::Actor* Npc() { return PlaceNpc({ 0, 0, 0 }); }
		// Fills just the point and the reported node and leaves the rest zeroed. Without a second
		// argument no node is reported, which sends LocateHitNode to the search.
		static RE::Projectile::ImpactData Impact(NiPoint3 point, RE::NiNode* reported = nullptr)
		{
			RE::Projectile::ImpactData impact{};
			impact.desiredTargetLoc = point;
			impact.damageRootNode = reported;
			return impact;
		}
	};

	TEST_F(Locate, TheReportedNodeWinsOverANearerOneAndOverThePatterns)
	{
		auto* npc = Npc();
		auto* foot = NodeOf(npc, sim::Bone::kLFoot);
		// The foot is excluded by name and the impact point lies on the head, yet the foot is
		// returned: pattern and distance matter only to the search, which a reported node skips.
		Settings::Options.LocationExclude = Settings::Pattern::Compile(sim::Bone::kLFoot);
		EXPECT_EQ(LocateHitNode(npc, Impact(PointOf(npc, sim::Bone::kHead), foot)), foot);
	}

	TEST_F(Locate, IgnoreHitboxCheckSearchesInstead)
	{
		auto* npc = Npc();
		auto* foot = NodeOf(npc, sim::Bone::kLFoot);
		// Point and reported node are the same as in the test above, so this option alone turns
		// the answer from the foot to the head.
		Settings::Options.IgnoreHitboxCheck = true;
		auto* found = LocateHitNode(npc, Impact(PointOf(npc, sim::Bone::kHead), foot));
		ASSERT_NE(found, nullptr);
		EXPECT_EQ(std::string_view{ found->GetName() }, sim::Bone::kHead);
	}

	TEST_F(Locate, NoReportedNodeSearchesTheSkeleton)
	{
		auto* npc = Npc();
		auto point = PointOf(npc, sim::Bone::kRCalf);
		// One unit off the bone, so the node must be found as the nearest and not by an exact
		// match of position.
		point.z += 1.0F;
		auto* found = LocateHitNode(npc, Impact(point));
		ASSERT_NE(found, nullptr);
		EXPECT_EQ(std::string_view{ found->GetName() }, sim::Bone::kRCalf);
	}

	TEST_F(Locate, NoNodeWithout3DOrWithALeafRoot)
	{
		auto* npc = Npc();
		sim::Set3D(npc, nullptr);
		EXPECT_EQ(LocateHitNode(npc, Impact({ 0, 0, 0 })), nullptr);

		auto* holder = sim::MakeNode("Holder", { 0, 0, 0 }, true);
		// The leaf hangs under a node that has a hitbox and lies right at the impact point. The
		// search still returns null, because it starts from the actor's 3D and does not climb to a
		// parent.
		sim::Set3D(npc, sim::MakeLeaf("Mesh", { 0, 0, 0 }, holder));
		EXPECT_EQ(LocateHitNode(npc, Impact({ 0, 0, 0 })), nullptr);
	}

	struct ShieldCase
	{
		const char* parent;
		const char* grandparent;
		// Whether the hit moves from the plate to its parent.
		bool countsAsParent;
	};

	class Shield : public Locate, public testing::WithParamInterface<ShieldCase>
	{
	};

	// A node right under a SHIELD node counts as the SHIELD node; reported or searched.
	TEST_P(Shield, TheImmediateParentNamedShieldIsTheHitNode)
	{
		const auto& c = GetParam();
		auto* npc = Npc();
		auto* top = sim::MakeNode(c.grandparent, { 0, 0, 200 }, false);
		auto* parent = sim::MakeNode(c.parent, { 0, 0, 200 }, false, top);
		// Only the plate has a hitbox, so the search below can arrive at nothing else. When the
		// parent is returned, the shield rule alone has put it there.
		auto* plate = sim::MakeNode("Plate", { 0, 0, 200 }, true, parent);
		auto* expected = c.countsAsParent ? parent : plate;

		// The plate is not yet part of the actor's 3D here. A reported node is taken as given, and
		// the shield rule is applied to it afterwards.
		EXPECT_EQ(LocateHitNode(npc, Impact({ 0, 0, 0 }, plate)), expected) << c.parent << " in " << c.grandparent;

		// Now the small tree becomes the actor's 3D and no node is reported, so the same answer
		// has to come through the search, with the plate one unit from the point.
		sim::Set3D(npc, top->AsObject());
		EXPECT_EQ(LocateHitNode(npc, Impact({ 0, 0, 201 })), expected) << c.parent << " in " << c.grandparent;
	}

	// The parent's whole name is compared, ignoring case: "Shield" counts, "ShieldBack" and
	// "SHIELDS" do not. The rule looks up one level only, so a grandparent named SHIELD leaves the
	// plate as the hit node.
	INSTANTIATE_TEST_SUITE_P(Names, Shield,
		testing::Values(ShieldCase{ "SHIELD", "Root", true }, ShieldCase{ "Shield", "Root", true },
			ShieldCase{ "shield", "Root", true }, ShieldCase{ "ShieldBack", "Root", false },
			ShieldCase{ "SHIELDS", "Root", false }, ShieldCase{ "Arm", "SHIELD", false }));

	TEST_F(Locate, TheSkeletonsShieldCountsForItsChild)
	{
		auto* npc = Npc();
		auto* shield = NodeOf(npc, sim::Bone::kShield);
		ASSERT_NE(shield, nullptr);
		int children = 0;
		for (auto* child : *shield) {
			// Child slots may be empty or hold leaves; both are passed over, since only a node can
			// be reported as hit.
			if (auto* node = child ? child->AsNode() : nullptr) {
				EXPECT_EQ(LocateHitNode(npc, Impact({ 0, 0, 0 }, node)), shield);
				++children;
			}
		}
		// Without this the test would pass even if the shield had no child nodes and the loop
		// checked nothing.
		EXPECT_GT(children, 0);
	}
}
