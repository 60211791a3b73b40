/*
 * Lays out the game's effect object byte for byte, so a pointer from the game can be read through
 * named members; the pads hold the ranges not read here, and the asserts stop the build if a
 * checked offset shifts.
 */
#pragma once
// A magic effect at work on an actor.

#include <cstddef>
#include <cstdint>

#include "RE/B/BSPointerHandle.h"
#include "RE/E/Effect.h"

namespace RE
{
	class MagicItem;

	class ActiveEffect
	{
	public:
		enum Flag : std::uint32_t
		{
			kInactive = 1U << 15,
		};

		void* vtable{ nullptr };        // 00
		// Fills 08 up to 34: 0x08 + 0x2C = 0x34, where caster must start.
		std::uint8_t pad08[0x2C]{};     // 08
		ActorHandle caster;             // 34
		std::uint32_t pad38{ 0 };       // 38
		std::uint32_t pad3C{ 0 };       // 3C
		MagicItem* spell{ nullptr };    // 40
		Effect* effect{ nullptr };      // 48
		std::uint8_t pad50[0x20]{};     // 50
		float elapsedSeconds{ 0.0F };   // 70
		float duration{ 0.0F };         // 74
		float magnitude{ 0.0F };        // 78
		std::uint32_t flags{ 0 };       // 7C
		std::uint8_t pad80[0x10]{};     // 80

		// A missing effect gives null, so callers must test the result.
		[[nodiscard]] EffectSetting* GetBaseObject() const noexcept { return effect ? effect->baseEffect : nullptr; }
		[[nodiscard]] bool IsInactive() const noexcept { return (flags & kInactive) != 0; }
	};
	static_assert(sizeof(ActiveEffect) == 0x90);
	static_assert(offsetof(ActiveEffect, caster) == 0x34 && offsetof(ActiveEffect, spell) == 0x40);
	static_assert(offsetof(ActiveEffect, effect) == 0x48 && offsetof(ActiveEffect, elapsedSeconds) == 0x70);
	static_assert(offsetof(ActiveEffect, duration) == 0x74 && offsetof(ActiveEffect, magnitude) == 0x78);
	static_assert(offsetof(ActiveEffect, flags) == 0x7C);
}
