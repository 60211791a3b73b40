/*
 * Mirrors the game's hit record field by field in 0x90 bytes and has no methods of its own. The
 * parties to the hit are weak handles, to be looked up before use, while the weapon is a bare
 * pointer that this record neither counts nor frees.
 */
#pragma once
// The record the game builds for one hit before it applies the damage.

#include <cstddef>
#include <cstdint>

#include "RE/B/BSPointerHandle.h"
#include "RE/N/NiPoint3.h"

namespace RE
{
	class TESObjectWEAP;

	struct HitData
	{
		NiPoint3 hitPosition;              // 00
		NiPoint3 hitDirection;             // 0C
		// Each handle takes 4 bytes and starts as 0, which names nothing.
		ActorHandle aggressor;             // 18
		ActorHandle target;                // 1C
		ObjectRefHandle sourceRef;         // 20
		// Brings the offset from 0x24 to 0x28, as the 8-byte pointer that follows needs.
		std::uint32_t pad24{ 0 };          // 24
		void* attackData{ nullptr };       // 28
		TESObjectWEAP* weapon{ nullptr };  // 30
		void* criticalEffect{ nullptr };   // 38
		void* attackDataSpell{ nullptr };  // 40
		void* VATSCommand{ nullptr };      // 48
		float totalDamage{ 0.0F };         // 50
		float physicalDamage{ 0.0F };      // 54
		float targetedLimbDamage{ 0.0F };  // 58
		float percentBlocked{ 0.0F };      // 5C
		float resistedPhysicalDamage{ 0.0F };  // 60
		float resistedTypedDamage{ 0.0F };     // 64
		std::uint8_t pad68[0x18]{};        // 68
		std::uint32_t flags{ 0 };          // 80
		std::uint32_t pad84{ 0 };          // 84
		// Signed, so that the initial -1 stays distinct from index 0.
		std::int32_t skill{ -1 };          // 88
		std::uint32_t pad8C{ 0 };          // 8C
	};
	static_assert(sizeof(HitData) == 0x90);
	static_assert(offsetof(HitData, aggressor) == 0x18 && offsetof(HitData, target) == 0x1C);
	static_assert(offsetof(HitData, sourceRef) == 0x20 && offsetof(HitData, weapon) == 0x30);
	static_assert(offsetof(HitData, totalDamage) == 0x50 && offsetof(HitData, physicalDamage) == 0x54);
	static_assert(offsetof(HitData, resistedPhysicalDamage) == 0x60 && offsetof(HitData, flags) == 0x80);
	static_assert(offsetof(HitData, skill) == 0x88);
}
