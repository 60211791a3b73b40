/*
 * Overlays the game's race record so that its name, keywords and editor ID can be read at fixed
 * offsets.
 */
#pragma once
// A race.

#include <cstddef>
#include <cstdint>

#include "RE/B/BGSKeywordForm.h"
#include "RE/T/TESForm.h"
#include "RE/T/TESFullName.h"

namespace RE
{
	class TESRace
	{
	public:
		static constexpr auto kFormType = FormType::Race;

		TESForm form;                  // 000
		TESFullName name;              // 020
		std::uint8_t pad030[0x40]{};   // 030
		BGSKeywordForm keywordForm;    // 070
		// A field carved out of this gap must shrink the padding to match, since 0x88 + 0x258 =
		// 0x2E0 places the editor ID.
		std::uint8_t pad088[0x258]{};  // 088
		BSFixedString formEditorID;    // 2E0
		std::uint8_t pad2E8[0x1D0]{};  // 2E8

		RE_FORM_OPERATIONS
		[[nodiscard]] const char* GetFormEditorID() const noexcept { return formEditorID.c_str(); }
	};
	static_assert(sizeof(TESRace) == 0x4B8);
	static_assert(offsetof(TESRace, name) == 0x20 && offsetof(TESRace, keywordForm) == 0x70);
	static_assert(offsetof(TESRace, formEditorID) == 0x2E0);
}
