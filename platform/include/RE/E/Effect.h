#pragma once
// One effect of a magic item: its base effect and its strength.

#include <cstddef>
#include <cstdint>

#include "RE/E/EffectSetting.h"

namespace RE
{
	class Effect
	{
	public:
		float magnitude{ 0.0F };               // 00
		std::uint32_t area{ 0 };               // 04
		std::uint32_t duration{ 0 };           // 08
		std::uint32_t pad0C{ 0 };              // 0C
		EffectSetting* baseEffect{ nullptr };  // 10
		float cost{ 0.0F };                    // 18
		std::uint32_t pad1C{ 0 };              // 1C
		void* conditions{ nullptr };           // 20: TESCondition
	};
	static_assert(sizeof(Effect) == 0x28 && offsetof(Effect, duration) == 0x08 && offsetof(Effect, baseEffect) == 0x10);
}
