#pragma once
// A sound record; the plug-in reads only its form.

#include "RE/T/TESForm.h"

namespace RE
{
	class BGSSoundDescriptorForm
	{
	public:
		static constexpr auto kFormType = FormType::SoundRecord;

		TESForm form;  // 00

		RE_FORM_OPERATIONS
	};
	static_assert(sizeof(BGSSoundDescriptorForm) == 0x20);
}
