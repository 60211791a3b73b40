/*
 * Overlays the game's weapon record, naming a few fields and padding the gaps so that each named
 * one lands at its fixed offset.
 */
#pragma once
// A weapon.

#include <cstddef>
#include <cstdint>

#include "RE/A/ActorValues.h"
#include "RE/B/BGSKeywordForm.h"
#include "RE/T/TESBoundObject.h"
#include "RE/T/TESFullName.h"

namespace RE
{
	class TESObjectWEAP
	{
	public:
		static constexpr auto kFormType = FormType::Weapon;

		TESBoundObject boundObject;    // 000
		TESFullName name;              // 030
		std::uint8_t pad040[0x80]{};   // 040
		void* attackDamageFormVtable{ nullptr };  // 0C0: TESAttackDamageForm
		std::uint16_t attackDamage{ 0 };          // 0C8
		// Starts right after the two-byte damage: 0xCA + 0x76 = 0x140, where the keywords must
		// begin.
		std::uint8_t pad0CA[0x76]{};   // 0CA
		BGSKeywordForm keywordForm;    // 140
		// Spans 0x10 bytes before the weapon data and the first 0x28 of it.
		std::uint8_t pad158[0x38]{};   // 158: weaponData starts at 168
		ActorValue skill{ ActorValue::kArchery };  // 190: weaponData + 0x28
		// Counts on a four-byte skill: 0x190 + 4 + 0x8C = 0x220, the record's full size.
		std::uint8_t pad194[0x8C]{};   // 194

		RE_FORM_OPERATIONS
		[[nodiscard]] std::uint16_t GetAttackDamage() const noexcept { return attackDamage; }
	};
	static_assert(sizeof(TESObjectWEAP) == 0x220);
	static_assert(offsetof(TESObjectWEAP, name) == 0x30 && offsetof(TESObjectWEAP, attackDamage) == 0xC8);
	static_assert(offsetof(TESObjectWEAP, keywordForm) == 0x140 && offsetof(TESObjectWEAP, skill) == 0x190);
}
