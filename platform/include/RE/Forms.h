#pragma once
// Forms: the records of the game's data files, by the fields the plug-in reads.

#include <cstddef>
#include <cstdint>

#include "RE/A/ActorValues.h"
#include "RE/B/BGSImpactData.h"
#include "RE/B/BGSKeyword.h"
#include "RE/B/BGSKeywordForm.h"
#include "RE/B/BGSSoundDescriptorForm.h"
#include "RE/BSCore.h"
#include "RE/E/Effect.h"
#include "RE/E/EffectSetting.h"
#include "RE/F/FormTypes.h"
#include "RE/M/MagicItem.h"
#include "RE/T/TESAmmo.h"
#include "RE/T/TESBoundObject.h"
#include "RE/T/TESForm.h"
#include "RE/T/TESFullName.h"
#include "RE/T/TESNPC.h"
#include "RE/T/TESObjectARMO.h"
#include "RE/T/TESObjectWEAP.h"
#include "RE/T/TESRace.h"

namespace RE
{
	class TESObjectREFR;

	// One item of a condition list, as the game lays it out.
	struct CONDITION_ITEM_DATA
	{
		enum class OpCode : std::uint8_t
		{
			kEqualTo = 0,
			kNotEqualTo = 1,
			kGreaterThan = 2,
			kGreaterThanOrEqualTo = 3,
			kLessThan = 4,
			kLessThanOrEqualTo = 5,
		};
		enum class RunOn : std::uint32_t
		{
			kSubject = 0,
			kTarget = 1,
		};
		enum Flag : std::uint8_t
		{
			kOr = 1U << 0,
			kGlobal = 1U << 2,
		};

		float comparisonValue{ 0.0F };  // or a global when kGlobal is set
		std::uint16_t function{ 0 };
		std::uint16_t pad06{ 0 };
		void* params[2]{ nullptr, nullptr };
		TESObjectREFR* runOnRef{ nullptr };
		RunOn object{ RunOn::kSubject };
		OpCode opCode{ OpCode::kEqualTo };
		std::uint8_t flags{ 0 };
		std::uint16_t pad2E{ 0 };
	};

	struct TESConditionItem
	{
		TESConditionItem* next{ nullptr };
		CONDITION_ITEM_DATA data;
	};

	class TESCondition
	{
	public:
		TESConditionItem* head{ nullptr };
		// The game evaluates the list with `subject` as the action reference.
		[[nodiscard]] bool IsTrue(TESObjectREFR* subject, TESObjectREFR* target) const;
	};

	class BGSPerk
	{
	public:
		static constexpr auto kFormType = FormType::Perk;
		TESForm form;                 // 00
		TESFullName name;             // 20
		std::uint8_t pad30[0x28]{};   // 30
		TESCondition perkConditions;  // 58
		std::uint8_t pad60[0x20]{};   // 60

		RE_FORM_OPERATIONS
	};
	static_assert(sizeof(BGSPerk) == 0x80 && offsetof(BGSPerk, perkConditions) == 0x58);
}
