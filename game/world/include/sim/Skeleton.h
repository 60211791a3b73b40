#pragma once
// Scene graphs: single nodes and the humanoid skeleton with the game's node names.

#include <string>
#include <vector>

#include "RE/Skyrim.h"

namespace sim
{
	// A node at a world position, with or without a collision object (hitbox), under `parent`.
	RE::NiNode* MakeNode(const std::string& name, RE::NiPoint3 world, bool collision = false,
		RE::NiNode* parent = nullptr);
	// A leaf object (not a node) under `parent`.
	RE::NiAVObject* MakeLeaf(const std::string& name, RE::NiPoint3 world, RE::NiNode* parent);
	// An empty child slot, as the game leaves when a child is detached.
	void AddEmptySlot(RE::NiNode* parent);

	// The humanoid skeleton, about 128 units tall, standing at `position` facing +y:
	// "NPC Root [Root]" > "NPC COM [COM ]" > pelvis, spine, neck, head, arms, legs; "SHIELD"
	// (with a child) on the left forearm, "WEAPON" on the right hand, "QUIVER" on the spine.
	// Body parts carry collision objects; SHIELD, WEAPON, QUIVER and the leaves do not.
	RE::NiNode* BuildHumanoid(RE::NiPoint3 position);

	// Names of the humanoid's nodes.
	namespace Bone
	{
		inline constexpr const char* kRoot = "NPC Root [Root]";
		inline constexpr const char* kCOM = "NPC COM [COM ]";
		inline constexpr const char* kPelvis = "NPC Pelvis [Pelv]";
		inline constexpr const char* kSpine0 = "NPC Spine [Spn0]";
		inline constexpr const char* kSpine1 = "NPC Spine1 [Spn1]";
		inline constexpr const char* kSpine2 = "NPC Spine2 [Spn2]";
		inline constexpr const char* kNeck = "NPC Neck [Neck]";
		inline constexpr const char* kHead = "NPC Head [Head]";
		inline constexpr const char* kLClavicle = "NPC L Clavicle [LClv]";
		inline constexpr const char* kRClavicle = "NPC R Clavicle [RClv]";
		inline constexpr const char* kLUpperArm = "NPC L UpperArm [LUar]";
		inline constexpr const char* kRUpperArm = "NPC R UpperArm [RUar]";
		inline constexpr const char* kLForearm = "NPC L Forearm [LLar]";
		inline constexpr const char* kRForearm = "NPC R Forearm [RLar]";
		inline constexpr const char* kLHand = "NPC L Hand [LHnd]";
		inline constexpr const char* kRHand = "NPC R Hand [RHnd]";
		inline constexpr const char* kLThigh = "NPC L Thigh [LThg]";
		inline constexpr const char* kRThigh = "NPC R Thigh [RThg]";
		inline constexpr const char* kLCalf = "NPC L Calf [LClf]";
		inline constexpr const char* kRCalf = "NPC R Calf [RClf]";
		inline constexpr const char* kLFoot = "NPC L Foot [Lft ]";
		inline constexpr const char* kRFoot = "NPC R Foot [Rft ]";
		inline constexpr const char* kShield = "SHIELD";
		inline constexpr const char* kShieldChild = "ShieldGeometry";
		inline constexpr const char* kWeapon = "WEAPON";
		inline constexpr const char* kQuiver = "QUIVER";
	}

	// Depth-first search by exact name; null when absent.
	[[nodiscard]] RE::NiAVObject* FindNode(RE::NiAVObject* root, const std::string& name);
	[[nodiscard]] RE::NiAVObject* FindNode(RE::NiNode* root, const std::string& name);
	[[nodiscard]] std::vector<RE::NiAVObject*> AllNodes(RE::NiAVObject* root);
	[[nodiscard]] std::vector<RE::NiAVObject*> AllNodes(RE::NiNode* root);
}
