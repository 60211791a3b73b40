/*
 * Casts a spell through the caster object's own virtual table, so the table pointer is the only
 * member that has to be declared.
 */
#pragma once
// What casts a spell for a reference.

#include <cstddef>
#include <type_traits>

#include "RE/VTable.h"

namespace RE
{
	class MagicItem;
	class TESObjectREFR;
	class Actor;

	class MagicCaster
	{
	public:
		static constexpr std::size_t kCastSpellImmediate = 1;

		void* vtable{ nullptr };  // 00
		// The rest is not read here.

		void CastSpellImmediate(MagicItem* spell, bool noHitEffectArt, TESObjectREFR* target, float effectiveness,
			bool hostileEffectivenessOnly, float magnitudeOverride, Actor* blameActor)
		{
			detail::CallVirtual<void>(this, kCastSpellImmediate, spell, noHitEffectArt, target, effectiveness,
				hostileEffectivenessOnly, magnitudeOverride, blameActor);
		}
	};
	// A virtual member here would make the compiler add its own table pointer and push this one
	// off offset 0.
	static_assert(std::is_standard_layout_v<MagicCaster> && offsetof(MagicCaster, vtable) == 0);
}
