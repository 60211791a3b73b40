#pragma once
// The game's magic numbering.

#include <cstdint>

namespace RE::MagicSystem
{
	enum class CastingSource : std::uint32_t
	{
		kLeftHand = 0,
		kRightHand = 1,
		kOther = 2,
		kInstant = 3,
	};
}
