// Scene graphs built from nodes at world positions; the humanoid skeleton with the game's names.
#include "sim/Skeleton.h"

#include <algorithm>
#include <functional>

#include "State.h"
#include "Strings.h"

namespace sim
{
	namespace
	{
		void Attach(RE::NiNode* parent, RE::NiAVObject* child)
		{
			auto& children = parent->children;
			if (children._size == children._capacity) {
				// Capacity goes 0, 4, 8, 16. The old pointers are copied before the new array
				// replaces them, and the old array stays in the arena.
				const auto capacity = static_cast<std::uint16_t>(children._capacity ? children._capacity * 2 : 4);
				auto** grown = BootedState().arena.NewArray<RE::NiAVObject*>(capacity);  // zeroed: spare slots are null
				std::copy(children._data, children._data + children._size, grown);
				children._data = grown;
				children._capacity = capacity;
			}
			// A null child takes a slot and counts towards the size too, so code that walks the
			// children must expect nulls.
			children._data[children._size++] = child;
			children._freeIdx = children._size;
			if (child) {
				child->parent = parent;
				child->IncRef();  // the slot is a counted pointer
			}
		}

		// Fills in an object fresh from the arena; its name must still be empty, as SetString
		// requires. An object with a parent ends with a count of two: the owner's and the one
		// Attach adds for the slot.
		void Place(RE::NiAVObject* object, void** table, const std::string& name, RE::NiPoint3 world, RE::NiNode* parent)
		{
			object->vtable = table;
			object->refCount = 1;  // the graph's owner holds one
			SetString(object->name, name);
			object->world.translate = world;
			// Stands for a root, which has no parent to be measured from.
			object->local.translate = world;
			if (parent) {
				const auto& origin = parent->object.world.translate;
				// Plain subtraction is enough because only translations are set here, no rotation
				// or scale. A calf at height 34 under a thigh at 60 gets a local height of -26.
				object->local.translate = { world.x - origin.x, world.y - origin.y, world.z - origin.z };
				Attach(parent, object);
			}
		}
	}

	RE::NiNode* MakeNode(const std::string& name, RE::NiPoint3 world, bool collision, RE::NiNode* parent)
	{
		auto& s = BootedState();
		auto* node = s.arena.New<RE::NiNode>();
		Place(node->AsObject(), s.tables.node, name, world, parent);
		if (collision)
			node->object.collisionObject = s.arena.Allocate(0x20);  // only its presence is read
		return node;
	}

	RE::NiAVObject* MakeLeaf(const std::string& name, RE::NiPoint3 world, RE::NiNode* parent)
	{
		auto& s = BootedState();
		auto* leaf = s.arena.New<RE::NiAVObject>();
		Place(leaf, s.tables.leaf, name, world, parent);
		return leaf;
	}

	void AddEmptySlot(RE::NiNode* parent)
	{
		Attach(parent, nullptr);
	}

	// Parents are made before their children, since Place reads the parent's world position to
	// work out the local one. All positions below are world positions shifted by p.
	RE::NiNode* BuildHumanoid(RE::NiPoint3 p)
	{
		// Offsets from the feet, facing +y: x to the actor's right, z up.
		auto at = [&](float x, float y, float z) { return RE::NiPoint3{ p.x + x, p.y + y, p.z + z }; };
		auto* root = MakeNode(Bone::kRoot, at(0, 0, 0));
		MakeLeaf("BodyMesh", at(0, 0, 60), root);
		auto* com = MakeNode(Bone::kCOM, at(0, 0, 68), false, root);
		auto* pelvis = MakeNode(Bone::kPelvis, at(0, 0, 66), true, com);
		// The side is also the sign of x: the left thigh stands at -10 and the right at 10, with
		// the same depth and height.
		for (const float side : { -1.0F, 1.0F }) {
			const bool left = side < 0;
			auto* thigh = MakeNode(left ? Bone::kLThigh : Bone::kRThigh, at(10 * side, 0, 60), true, pelvis);
			auto* calf = MakeNode(left ? Bone::kLCalf : Bone::kRCalf, at(10 * side, 0, 34), true, thigh);
			MakeNode(left ? Bone::kLFoot : Bone::kRFoot, at(10 * side, 4, 6), true, calf);
		}
		auto* spine0 = MakeNode(Bone::kSpine0, at(0, 0, 76), true, com);
		auto* spine1 = MakeNode(Bone::kSpine1, at(0, 0, 86), true, spine0);
		auto* spine2 = MakeNode(Bone::kSpine2, at(0, 0, 96), true, spine1);
		MakeNode(Bone::kQuiver, at(0, -10, 98), false, spine2);
		auto* neck = MakeNode(Bone::kNeck, at(0, 0, 108), true, spine2);
		auto* head = MakeNode(Bone::kHead, at(0, 1, 118), true, neck);
		MakeLeaf("HeadMesh", at(0, 2, 124), head);
		for (const float side : { -1.0F, 1.0F }) {
			const bool left = side < 0;
			auto* clavicle = MakeNode(left ? Bone::kLClavicle : Bone::kRClavicle, at(6 * side, 0, 104), true, spine2);
			auto* upper = MakeNode(left ? Bone::kLUpperArm : Bone::kRUpperArm, at(18 * side, 0, 102), true, clavicle);
			auto* forearm = MakeNode(left ? Bone::kLForearm : Bone::kRForearm, at(20 * side, 0, 80), true, upper);
			auto* hand = MakeNode(left ? Bone::kLHand : Bone::kRHand, at(21 * side, 2, 62), true, forearm);
			if (left) {
				// Only one side has a shield, so x is written out with its sign. It hangs from the
				// forearm at (-20, 0, 80), not from the hand, which makes its local position (-6,
				// 6, 2).
				auto* shield = MakeNode(Bone::kShield, at(-26, 6, 82), false, forearm);
				MakeNode(Bone::kShieldChild, at(-28, 8, 82), true, shield);
			} else {
				MakeNode(Bone::kWeapon, at(22, 6, 62), false, hand);
			}
		}
		return root;
	}

	// Searches depth first, testing a node before its children, so the first match in child order
	// wins when names repeat. The null test also covers empty slots met on the way down.
	RE::NiAVObject* FindNode(RE::NiAVObject* root, const std::string& name)
	{
		if (!root)
			return nullptr;
		if (name == root->GetName())
			return root;
		if (auto* node = root->AsNode())
			for (auto* child : *node)
				if (auto* found = FindNode(child, name))
					return found;
		return nullptr;
	}

	RE::NiAVObject* FindNode(RE::NiNode* root, const std::string& name)
	{
		// The root is tested before AsObject, which must not be called through a null pointer.
		return FindNode(root ? root->AsObject() : nullptr, name);
	}

	std::vector<RE::NiAVObject*> AllNodes(RE::NiNode* root)
	{
		return AllNodes(root ? root->AsObject() : nullptr);
	}

	// Lists each parent before its children, in slot order. Empty slots are left out, so the
	// result holds no nulls, and a null root gives an empty list.
	std::vector<RE::NiAVObject*> AllNodes(RE::NiAVObject* root)
	{
		std::vector<RE::NiAVObject*> all;
		// The lambda calls itself through the captured name, which needs a declared type; auto
		// could not be used inside its own initialiser.
		std::function<void(RE::NiAVObject*)> walk = [&](RE::NiAVObject* object) {
			if (!object)
				return;
			all.push_back(object);
			if (auto* node = object->AsNode())
				for (auto* child : *node)
					walk(child);
		};
		walk(root);
		return all;
	}
}
