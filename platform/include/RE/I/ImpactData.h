#pragma once
// One impact of a projectile, as the game records it.

#include <cstddef>
#include <cstdint>

#include "RE/B/BSPointerHandle.h"
#include "RE/I/ImpactResults.h"
#include "RE/N/NiPoint3.h"

namespace RE
{
	class NiNode;

	class ImpactData
	{
	public:
		NiPoint3 desiredTargetLoc;            // 00: the impact point, world coordinates
		NiPoint3 negativeVelocity;            // 0C
		ObjectRefHandle collidee;             // 18
		std::uint32_t pad1C{ 0 };             // 1C
		void* colObj{ nullptr };              // 20
		void* material{ nullptr };            // 28
		std::uint32_t damageRootNodeType{ 0 };  // 30
		std::uint32_t collidedLayer{ 0 };     // 34
		NiNode* damageRootNode{ nullptr };    // 38: the node the game reports as struck, or null
		ImpactResult impactResult{ ImpactResult::kNone };  // 40
		std::uint32_t pad44{ 0 };             // 44
		std::uint64_t pad48{ 0 };             // 48
	};
	static_assert(sizeof(ImpactData) == 0x50);
	static_assert(offsetof(ImpactData, collidee) == 0x18 && offsetof(ImpactData, damageRootNode) == 0x38);
	static_assert(offsetof(ImpactData, impactResult) == 0x40);
}
