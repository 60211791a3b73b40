/*
 * Packs a placement as 13 floats that default to the identity.
 */
#pragma once
// A rotation, a translation and a scale.

#include <cstddef>

#include "RE/N/NiPoint3.h"

namespace RE
{
	struct NiTransform
	{
		float rotate[3][3]{ { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };  // 00
		NiPoint3 translate;                                         // 24
		float scale{ 1.0F };                                        // 30
	};
	// Nine rotation floats fill 0x24 bytes, translation 0xC and scale 4.
	static_assert(sizeof(NiTransform) == 0x34 && offsetof(NiTransform, translate) == 0x24);
}
