#pragma once
// The physics controller of a character; the plug-in reads its collision bounds.

#include <cstddef>
#include <cstdint>

#include "RE/N/NiPoint3.h"

namespace RE
{
	class BSBound
	{
	public:
		std::uint8_t pad00[0x18]{};  // 00
		NiPoint3 center;             // 18
		NiPoint3 extents;            // 24: half-extents: x, y horizontal, z vertical
	};
	static_assert(sizeof(BSBound) == 0x30 && offsetof(BSBound, extents) == 0x24);

	class bhkCharacterController
	{
	public:
		std::uint8_t pad000[0x120]{};  // 000
		BSBound collisionBound;        // 120
		// The rest is not read here.
	};
	static_assert(offsetof(bhkCharacterController, collisionBound) + offsetof(BSBound, extents) == 0x144);
}
