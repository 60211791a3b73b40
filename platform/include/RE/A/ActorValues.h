#pragma once
// Actor values the plug-in names (the game's numbering).

#include <cstdint>

namespace RE
{
	enum class ActorValue : std::int32_t
	{
		kNone = -1,
		kOneHanded = 6,
		kTwoHanded = 7,
		kArchery = 8,
		kHealth = 24,
	};
}
