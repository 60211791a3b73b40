/*
 * Lays a magic effect out at the game's own offsets, so that its flags and archetype are read
 * straight from the object.
 */
#pragma once
// A magic effect.

#include <cstddef>
#include <cstdint>

#include "RE/B/BGSKeywordForm.h"
#include "RE/T/TESForm.h"
#include "RE/T/TESFullName.h"

namespace RE
{
	class EffectSetting
	{
	public:
		static constexpr auto kFormType = FormType::MagicEffect;
		enum Flag : std::uint32_t
		{
			// Bit 21, the mask 0x200000; the enum is unscoped, so it can be and-ed with flags
			// without a cast.
			kPowerAffectsMagnitude = 1U << 21,
		};
		enum class Archetype : std::uint32_t
		{
			kValueModifier = 0,
			kPeakValueModifier = 34,
		};

		TESForm form;                  // 000
		TESFullName name;              // 020
		std::uint8_t pad030[0x10]{};   // 030
		BGSKeywordForm keywordForm;    // 040
		std::uint8_t pad058[0x10]{};   // 058
		std::uint32_t flags{ 0 };      // 068: data.flags
		std::uint8_t pad06C[0x54]{};   // 06C
		Archetype archetype{ Archetype::kValueModifier };  // 0C0
		// Fills the object to its full extent: 0xC4 + 0xD4 = 0x198, the size asserted below.
		std::uint8_t pad0C4[0xD4]{};   // 0C4

		RE_FORM_OPERATIONS
		[[nodiscard]] Archetype GetArchetype() const noexcept { return archetype; }
	};
	static_assert(sizeof(EffectSetting) == 0x198);
	static_assert(offsetof(EffectSetting, name) == 0x20 && offsetof(EffectSetting, keywordForm) == 0x40);
	static_assert(offsetof(EffectSetting, flags) == 0x68 && offsetof(EffectSetting, archetype) == 0xC0);
}
