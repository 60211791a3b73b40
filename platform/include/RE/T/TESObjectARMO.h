/*
 * Mirrors the game's armour record in memory, so its keywords can be read in place.
 */
#pragma once
// A piece of armour.

#include <cstddef>
#include <cstdint>

#include "RE/B/BGSKeywordForm.h"
#include "RE/T/TESBoundObject.h"

namespace RE
{
	class TESObjectARMO
	{
	public:
		static constexpr auto kFormType = FormType::Armor;

		TESBoundObject boundObject;    // 000
		// Unnamed bytes up to the keywords: 0x30 + 0x1A8 = 0x1D8.
		std::uint8_t pad030[0x1A8]{};  // 030
		BGSKeywordForm keywordForm;    // 1D8
		std::uint8_t pad1F0[0x38]{};   // 1F0

		RE_FORM_OPERATIONS
	};
	static_assert(sizeof(TESObjectARMO) == 0x228 && offsetof(TESObjectARMO, keywordForm) == 0x1D8);
}
