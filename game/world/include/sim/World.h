#pragma once
// Building the running game's world: forms from records, actors placed in the world, the
// player. Records in, game objects out; every object belongs to the booted game. The common
// cases have short forms:
//
//   auto* nord = sim::MakeRace("NordRace", { sim::MakeKeyword("ActorTypeNPC") });
//   auto* bandit = sim::PlaceHumanoid(sim::MakeNpc("Bandit", nord), { 0, 500, 0 });
//
// For the rest, fill a record field by field and pass it.

#include <cstdint>
#include <string>
#include <vector>

#include "RE/Skyrim.h"
#include "sim/Ref.h"

namespace sim
{
	// Form ids are given out from here up, unless a record names one.
	inline constexpr std::uint32_t kFirstFormID = 0x00000800;
	inline constexpr std::uint32_t kPlayerFormID = 0x14;

	[[nodiscard]] RE::BGSKeyword* MakeKeyword(const std::string& editorID, std::uint32_t formID = 0);

	struct RaceSpec
	{
		std::string editorID;
		std::string name;
		std::vector<RE::BGSKeyword*> keywords;
		std::uint32_t formID{ 0 };
	};
	[[nodiscard]] RE::TESRace* MakeRace(const RaceSpec& desc);
	[[nodiscard]] RE::TESRace* MakeRace(const std::string& editorID, std::vector<RE::BGSKeyword*> keywords = {});

	struct NpcSpec
	{
		std::string editorID;
		std::string name;
		RE::TESRace* race{ nullptr };
		bool female{ false };
		std::vector<RE::BGSKeyword*> keywords;
		RE::TESNPC* faceTemplate{ nullptr };
		std::uint32_t formID{ 0 };
	};
	[[nodiscard]] RE::TESNPC* MakeNpc(const NpcSpec& desc);
	// Named after its editor ID.
	[[nodiscard]] RE::TESNPC* MakeNpc(const std::string& editorID, RE::TESRace* race = nullptr, bool female = false,
		std::vector<RE::BGSKeyword*> keywords = {});

	struct ItemSpec
	{
		std::string editorID;
		std::string name;
		std::vector<RE::BGSKeyword*> keywords;
		std::uint32_t formID{ 0 };
	};
	[[nodiscard]] RE::TESObjectARMO* MakeArmor(const ItemSpec& desc);

	struct WeaponSpec
	{
		std::string editorID;
		std::string name;
		std::vector<RE::BGSKeyword*> keywords;
		std::uint16_t attackDamage{ 10 };
		RE::ActorValue skill{ RE::ActorValue::kArchery };
		std::uint32_t formID{ 0 };
	};
	[[nodiscard]] RE::TESObjectWEAP* MakeWeapon(const WeaponSpec& desc);

	struct AmmoSpec
	{
		std::string editorID;
		std::string name;
		std::vector<RE::BGSKeyword*> keywords;
		bool bolt{ false };  // arrows carry flag 4, bolts do not
		std::uint32_t formID{ 0 };
	};
	[[nodiscard]] RE::TESAmmo* MakeAmmo(const AmmoSpec& desc);

	struct MagicEffectSpec
	{
		std::string editorID;
		std::string name;
		RE::EffectSetting::Archetype archetype{ RE::EffectSetting::Archetype::kValueModifier };
		std::uint32_t flags{ 0 };
		std::vector<RE::BGSKeyword*> keywords;
		std::uint32_t formID{ 0 };
	};
	[[nodiscard]] RE::EffectSetting* MakeMagicEffect(const MagicEffectSpec& desc);

	struct EffectSpec
	{
		RE::EffectSetting* baseEffect{ nullptr };
		float magnitude{ 10.0F };
		std::uint32_t duration{ 0 };
		std::uint32_t area{ 0 };
	};
	struct MagicItemSpec
	{
		RE::FormType type{ RE::FormType::Spell };  // spell, enchantment, potion, scroll or ingredient
		std::string editorID;
		std::string name;
		std::vector<EffectSpec> effects;
		std::uint32_t formID{ 0 };
	};
	[[nodiscard]] RE::MagicItem* MakeMagicItem(const MagicItemSpec& desc);

	// One item of a condition list, as a record.
	struct ConditionSpec
	{
		std::uint16_t function{ 0 };
		void* param1{ nullptr };
		void* param2{ nullptr };
		RE::CONDITION_ITEM_DATA::OpCode opCode{ RE::CONDITION_ITEM_DATA::OpCode::kEqualTo };
		float comparisonValue{ 1.0F };
		RE::CONDITION_ITEM_DATA::RunOn runOn{ RE::CONDITION_ITEM_DATA::RunOn::kSubject };
		std::uint8_t flags{ 0 };  // kOr joins this item with the next
		RE::TESObjectREFR* runOnRef{ nullptr };
	};
	// The condition functions the game evaluates (others are false).
	namespace Condition
	{
		inline constexpr std::uint16_t kGetActorValue = 14;       // param1: the actor value number
		inline constexpr std::uint16_t kGetLineOfSight = 27;      // subject sees target (Game table)
		inline constexpr std::uint16_t kGetDead = 46;
		inline constexpr std::uint16_t kGetIsRace = 69;           // param1: TESRace*
		inline constexpr std::uint16_t kGetIsID = 72;             // param1: the base form
		inline constexpr std::uint16_t kHasKeyword = 560;         // param1: BGSKeyword*
	}
	// A list allocated in the game's heap, items in order.
	[[nodiscard]] RE::TESCondition MakeConditions(const std::vector<ConditionSpec>& items);

	struct PerkSpec
	{
		std::string editorID;
		std::string name;
		std::vector<ConditionSpec> conditions;
		std::uint32_t formID{ 0 };
	};
	[[nodiscard]] RE::BGSPerk* MakePerk(const PerkSpec& desc);

	[[nodiscard]] RE::BGSImpactData* MakeImpact(const std::string& editorID, const std::string& model = {},
		std::uint32_t formID = 0);
	[[nodiscard]] RE::BGSSoundDescriptorForm* MakeSound(const std::string& editorID, std::uint32_t formID = 0);
	// Any other form: only its type, id and editor ID.
	[[nodiscard]] RE::TESForm* MakeForm(RE::FormType type, const std::string& editorID, std::uint32_t formID = 0);

	// Inventory and effects of a placed actor.
	enum class Worn : std::uint8_t
	{
		kNo,
		kWorn,
		kWornLeft,
	};
	struct InventoryItem
	{
		RE::TESBoundObject* object{ nullptr };
		std::int32_t count{ 1 };
		Worn worn{ Worn::kNo };
	};
	struct ActiveEffectSpec
	{
		RE::EffectSetting* baseEffect{ nullptr };
		Ref caster;  // its handle is recorded; null: no caster
		float elapsedSeconds{ 0.0F };
		float magnitude{ 10.0F };
		float duration{ 10.0F };
		bool inactive{ false };
	};

	struct ActorSpec
	{
		RE::TESNPC* base{ nullptr };  // null: a fresh nameless record
		std::string name;             // display name; empty: the base record's name
		RE::NiPoint3 position;
		RE::NiPoint3 velocity;
		float health{ 100.0F };      // base Health
		bool dead{ false };
		RE::Actor::FlyState flyState{ RE::Actor::FlyState::kNone };
		bool controller{ true };     // a character controller with these half-extents
		RE::NiPoint3 halfExtents{ 30.0F, 30.0F, 64.0F };
		bool skeleton{ false };      // the humanoid skeleton (Skeleton.h) at `position`
		RE::NiAVObject* root3D{ nullptr };  // or this tree as the actor's 3D
		std::vector<InventoryItem> inventory;
		std::vector<ActiveEffectSpec> effects;
		std::uint32_t formID{ 0 };
	};
	[[nodiscard]] RE::Actor* PlaceActor(const ActorSpec& desc);
	// An actor with the humanoid skeleton at `position`.
	[[nodiscard]] RE::Actor* PlaceHumanoid(RE::TESNPC* base, RE::NiPoint3 position, float health = 100.0F);
	// The player (form ID 0x14) exists from Boot; this sets it up from the record. Returns it.
	RE::PlayerCharacter* SetUpPlayer(const ActorSpec& desc);
	[[nodiscard]] RE::PlayerCharacter* Player();
	// A placed reference that is not an actor (form type 61).
	[[nodiscard]] RE::TESObjectREFR* PlaceObject(RE::TESBoundObject* base, RE::NiPoint3 position);

	void AddInventory(RE::Actor* actor, const InventoryItem& item);
	RE::ActiveEffect* AddActiveEffect(RE::Actor* actor, const ActiveEffectSpec& desc);
	void SetDead(Ref reference, bool dead);
	void SetVelocity(Ref reference, RE::NiPoint3 velocity);
	void Set3D(Ref reference, RE::NiAVObject* root);
	void SetBaseActorValue(RE::Actor* actor, RE::ActorValue value, float amount);
	[[nodiscard]] float Health(const RE::Actor* actor);  // current health, after hits; at 0 or less the actor is dead
	[[nodiscard]] bool IsDead(Ref reference);
	// Back to its base Health and alive.
	void Heal(RE::Actor* actor);
	// Whether `actor` counts `other` as a valid target (default true).
	void SetValidTarget(Ref actor, Ref other, bool valid);
	// Whether `subject` has line of sight to `target` (default true).
	void SetLineOfSight(Ref subject, Ref target, bool visible);
}
