/*
 * Lays a keyword out as the common form part followed by its pooled ID, which GetFormEditorID
 * returns as text, empty rather than null when unset.
 */
#pragma once
// A keyword: a form that is its editor ID.

#include <cstddef>

#include "RE/BSCore.h"
#include "RE/T/TESForm.h"

namespace RE
{
	class BGSKeyword
	{
	public:
		static constexpr auto kFormType = FormType::Keyword;

		TESForm form;              // 00
		BSFixedString formEditorID;  // 20

		RE_FORM_OPERATIONS
		[[nodiscard]] const char* GetFormEditorID() const noexcept { return formEditorID.c_str(); }
	};
	static_assert(sizeof(BGSKeyword) == 0x28 && offsetof(BGSKeyword, formEditorID) == 0x20);
}
