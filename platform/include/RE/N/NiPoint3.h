#pragma once
// A point or vector of the game's world: three floats.

namespace RE
{
	struct NiPoint3
	{
		float x{ 0.0F };  // 0
		float y{ 0.0F };  // 4
		float z{ 0.0F };  // 8
		friend bool operator==(const NiPoint3&, const NiPoint3&) = default;
	};
	static_assert(sizeof(NiPoint3) == 0xC);
}
