#pragma once
// Spells, enchantments, potions, scrolls and ingredients: forms that carry effects.

#include <cstddef>
#include <cstdint>

#include "RE/B/BGSKeywordForm.h"
#include "RE/B/BSTArray.h"
#include "RE/E/Effect.h"
#include "RE/T/TESBoundObject.h"
#include "RE/T/TESFullName.h"

namespace RE
{
	class MagicItem
	{
	public:
		TESBoundObject boundObject;    // 00
		TESFullName name;              // 30
		BGSKeywordForm keywordForm;    // 40
		BSTArray<Effect*> effects;     // 58
		std::uint8_t pad70[0x20]{};    // 70

		RE_FORM_OPERATIONS
		[[nodiscard]] const char* GetFullName() const noexcept { return name.GetFullName(); }

		[[nodiscard]] static bool IsMagicItemType(FormType type) noexcept
		{
			switch (type) {
			case FormType::Spell:
			case FormType::Enchantment:
			case FormType::AlchemyItem:
			case FormType::Scroll:
			case FormType::Ingredient:
				return true;
			default:
				return false;
			}
		}
		// The magic item `form` is, or null when it is another kind of form.
		[[nodiscard]] static MagicItem* From(TESForm* form) noexcept
		{
			return form && IsMagicItemType(form->GetFormType()) ? TESForm::FormRecord<MagicItem>(form) : nullptr;
		}
	};
	static_assert(sizeof(MagicItem) == 0x90);
	static_assert(offsetof(MagicItem, name) == 0x30 && offsetof(MagicItem, keywordForm) == 0x40);
	static_assert(offsetof(MagicItem, effects) == 0x58);

	// The kinds of magic item, each a MagicItem with its own form type.
	template <FormType Type>
	class MagicItemOf
	{
	public:
		static constexpr auto kFormType = Type;
		MagicItem item;  // 00

		RE_FORM_OPERATIONS
	};
	using SpellItem = MagicItemOf<FormType::Spell>;
	using EnchantmentItem = MagicItemOf<FormType::Enchantment>;
	using AlchemyItem = MagicItemOf<FormType::AlchemyItem>;
	using ScrollItem = MagicItemOf<FormType::Scroll>;
	using IngredientItem = MagicItemOf<FormType::Ingredient>;
}
