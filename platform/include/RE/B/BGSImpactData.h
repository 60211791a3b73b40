#pragma once
// An impact: the effects shown where a projectile strikes.

#include <cstddef>
#include <cstdint>

#include "RE/BSCore.h"
#include "RE/T/TESForm.h"

namespace RE
{
	class BGSImpactData
	{
	public:
		static constexpr auto kFormType = FormType::Impact;

		TESForm form;                 // 00
		void* modelVtable{ nullptr };  // 20: TESModel
		BSFixedString model;          // 28
		std::uint8_t pad30[0x80]{};   // 30

		RE_FORM_OPERATIONS
	};
	static_assert(sizeof(BGSImpactData) == 0xB0 && offsetof(BGSImpactData, model) == 0x28);
}
