#pragma once
// What becomes of a projectile where it strikes.

#include <cstdint>

namespace RE
{
	enum class ImpactResult : std::uint32_t
	{
		kNone = 0,
		kDestroy = 1,
		kBounce = 2,
		kImpale = 3,
		kStick = 4,
	};
}
