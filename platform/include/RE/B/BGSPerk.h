#pragma once
// A perk: the plug-in borrows its condition list.

#include <cstddef>
#include <cstdint>

#include "RE/F/FormTypes.h"
#include "RE/T/TESForm.h"
#include "RE/T/TESCondition.h"

namespace RE
{
	struct BGSPerk
	{
		static constexpr auto kFormType = FormType::Perk;

		TESForm form;                                  // 00
		std::uint8_t padForm[0x58 - sizeof(TESForm)];  // the full name (20), description, icon, data
		TESCondition perkConditions;                   // 58
		std::uint8_t pad60[0x80 - 0x60];               // 60: the perk's entries, the next perk

		RE_FORM_OPERATIONS
	};
	static_assert(sizeof(BGSPerk) == 0x80);
	static_assert(offsetof(BGSPerk, perkConditions) == 0x58);
}
