#pragma once
// Forms: the records of the game's data files, by the fields the plug-in reads.

#include <cstdint>

#include "RE/BSCore.h"

namespace RE
{
	enum class FormType : std::uint8_t
	{
		None = 0,
		Keyword = 4,
		Race = 14,
		MagicEffect = 18,
		Enchantment = 21,
		Spell = 22,
		Scroll = 23,
		Armor = 26,
		Ingredient = 30,
		Weapon = 41,
		Ammo = 42,
		NPC = 43,
		AlchemyItem = 46,
		ActorCharacter = 62,
		ProjectileMissile = 63,
		ProjectileArrow = 64,
		Reference = 61,
		Perk = 92,
		Impact = 100,
		SoundRecord = 128,  // BGSSoundDescriptorForm
	};

	// Actor values the plug-in names (the game's numbering).
	enum class ActorValue : std::int32_t
	{
		kNone = -1,
		kOneHanded = 6,
		kTwoHanded = 7,
		kArchery = 8,
		kHealth = 24,
	};

	class TESForm
	{
	public:
		void** vtable{ nullptr };
		std::uint32_t formFlags{ 0 };
		std::uint32_t formID{ 0 };
		FormType formType{ FormType::None };
		std::uint8_t pad11[7]{};

		[[nodiscard]] FormType GetFormType() const noexcept { return formType; }
		[[nodiscard]] std::uint32_t GetFormID() const noexcept { return formID; }
		[[nodiscard]] bool Is(FormType t) const noexcept { return formType == t; }
		template <class T>
		[[nodiscard]] T* As() noexcept
		{
			return Is(T::kFormType) ? static_cast<T*>(this) : nullptr;
		}
		template <class T>
		[[nodiscard]] const T* As() const noexcept
		{
			return Is(T::kFormType) ? static_cast<const T*>(this) : nullptr;
		}

		// The game's editor-ID table and the form stored under an editor ID.
		[[nodiscard]] static const BSTHashMap<BSFixedString, TESForm*>* GetAllFormsByEditorID();
	};
	static_assert(sizeof(TESForm) == 0x18);

	class BGSKeyword : public TESForm
	{
	public:
		static constexpr auto kFormType = FormType::Keyword;
		BSFixedString formEditorID;
		[[nodiscard]] const char* GetFormEditorID() const noexcept { return formEditorID.c_str(); }
	};

	struct BGSKeywordForm
	{
		BGSKeyword** keywords{ nullptr };
		std::uint32_t numKeywords{ 0 };
		std::uint32_t pad0C{ 0 };

		template <class F>
		void ForEachKeyword(F&& f) const
		{
			for (std::uint32_t i = 0; i < numKeywords; ++i)
				if (keywords[i])
					f(*keywords[i]);
		}
	};

	struct TESFullName
	{
		BSFixedString fullName;
		[[nodiscard]] const char* GetFullName() const noexcept { return fullName.c_str(); }
	};

	class TESBoundObject : public TESForm
	{
	};

	class TESRace : public TESForm
	{
	public:
		static constexpr auto kFormType = FormType::Race;
		BSFixedString formEditorID;
		TESFullName name;
		BGSKeywordForm keywordForm;
		[[nodiscard]] const char* GetFormEditorID() const noexcept { return formEditorID.c_str(); }
	};

	class TESNPC : public TESBoundObject
	{
	public:
		static constexpr auto kFormType = FormType::NPC;
		enum ActorBaseFlag : std::uint32_t
		{
			kFemale = 1U << 0,
		};

		std::uint32_t actorBaseFlags{ 0 };
		std::uint32_t pad1C{ 0 };
		TESFullName name;
		BGSKeywordForm keywordForm;
		TESRace* race{ nullptr };
		TESNPC* faceNPC{ nullptr };  // face template; null at the end of the chain

		[[nodiscard]] bool IsFemale() const noexcept { return (actorBaseFlags & kFemale) != 0; }
		[[nodiscard]] TESRace* GetRace() const noexcept { return race; }
		// Follows the chain of face templates to its last record.
		[[nodiscard]] TESNPC* GetRootFaceNPC() noexcept
		{
			auto* npc = this;
			while (npc->faceNPC && npc->faceNPC != npc)
				npc = npc->faceNPC;
			return npc;
		}
	};

	class TESObjectARMO : public TESBoundObject
	{
	public:
		static constexpr auto kFormType = FormType::Armor;
		TESFullName name;
		BGSKeywordForm keywordForm;
	};

	class TESObjectWEAP : public TESBoundObject
	{
	public:
		static constexpr auto kFormType = FormType::Weapon;
		TESFullName name;
		BGSKeywordForm keywordForm;
		std::uint16_t attackDamage{ 0 };
		std::uint16_t pad{ 0 };
		ActorValue skill{ ActorValue::kArchery };

		[[nodiscard]] std::uint16_t GetAttackDamage() const noexcept { return attackDamage; }
	};

	class TESAmmo : public TESBoundObject
	{
	public:
		static constexpr auto kFormType = FormType::Ammo;
		enum Flag : std::uint32_t
		{
			kIgnoresNormalWeaponResistance = 1U << 0,
			kNonPlayable = 1U << 1,
			kNonBolt = 1U << 2,  // flag value 4: clear on bolts
		};
		TESFullName name;
		BGSKeywordForm keywordForm;
		std::uint32_t flags{ 0 };

		[[nodiscard]] bool IsBolt() const noexcept { return (flags & kNonBolt) == 0; }
	};

	class EffectSetting : public TESForm
	{
	public:
		static constexpr auto kFormType = FormType::MagicEffect;
		enum Flag : std::uint32_t
		{
			kPowerAffectsMagnitude = 0x200000,
		};
		enum class Archetype : std::uint32_t
		{
			kValueModifier = 0,
			kPeakValueModifier = 34,
		};
		TESFullName name;
		BGSKeywordForm keywordForm;
		std::uint32_t flags{ 0 };
		Archetype archetype{ Archetype::kValueModifier };

		[[nodiscard]] Archetype GetArchetype() const noexcept { return archetype; }
	};

	struct Effect
	{
		float magnitude{ 0.0F };
		std::uint32_t area{ 0 };
		std::uint32_t duration{ 0 };
		std::uint32_t pad{ 0 };
		EffectSetting* baseEffect{ nullptr };
	};

	// Spells, enchantments, potions, scrolls and ingredients.
	class MagicItem : public TESBoundObject
	{
	public:
		TESFullName name;
		BSTArray<Effect*> effects;
		[[nodiscard]] const char* GetFullName() const noexcept { return name.GetFullName(); }
	};
	class SpellItem : public MagicItem
	{
	public:
		static constexpr auto kFormType = FormType::Spell;
	};
	class EnchantmentItem : public MagicItem
	{
	public:
		static constexpr auto kFormType = FormType::Enchantment;
	};
	class AlchemyItem : public MagicItem
	{
	public:
		static constexpr auto kFormType = FormType::AlchemyItem;
	};
	class ScrollItem : public MagicItem
	{
	public:
		static constexpr auto kFormType = FormType::Scroll;
	};
	class IngredientItem : public MagicItem
	{
	public:
		static constexpr auto kFormType = FormType::Ingredient;
	};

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

	class BGSPerk : public TESForm
	{
	public:
		static constexpr auto kFormType = FormType::Perk;
		TESFullName name;
		TESCondition perkConditions;
	};

	class BGSImpactData : public TESForm
	{
	public:
		static constexpr auto kFormType = FormType::Impact;
		BSFixedString model;
	};

	class BGSSoundDescriptorForm : public TESForm
	{
	public:
		static constexpr auto kFormType = FormType::SoundRecord;
	};
}
