/*
 * Maps an ammunition record so that its keywords and flag byte can be read in place, with the
 * unread stretches held as padding.
 */
#pragma once
// Arrows and bolts.

#include <cstddef>
#include <cstdint>

#include "RE/B/BGSKeywordForm.h"
#include "RE/T/TESBoundObject.h"

namespace RE
{
	class TESAmmo
	{
	public:
		static constexpr auto kFormType = FormType::Ammo;
		enum Flag : std::uint8_t
		{
			kIgnoresNormalWeaponResistance = 1U << 0,
			kNonPlayable = 1U << 1,
			// IsBolt tests for this bit's absence: flags of 0x02 mean a bolt, 0x04 or 0x06 do not.
			kNonBolt = 1U << 2,  // clear on bolts
		};

		TESBoundObject boundObject;    // 000
		std::uint8_t pad030[0xC8]{};   // 030
		BGSKeywordForm keywordForm;    // 0F8
		std::uint8_t pad110[0x08]{};   // 110: runtime data (AMMO_DATA), its projectile first
		std::uint8_t flags{ 0 };       // 118: AMMO_DATA flags
		std::uint8_t pad119[0x0F]{};   // 119

		RE_FORM_OPERATIONS
		[[nodiscard]] bool IsBolt() const noexcept { return (flags & kNonBolt) == 0; }
	};
	static_assert(sizeof(TESAmmo) == 0x128);
	static_assert(offsetof(TESAmmo, keywordForm) == 0xF8 && offsetof(TESAmmo, flags) == 0x118);
}
