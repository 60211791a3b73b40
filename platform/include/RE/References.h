#pragma once
// References placed in the world: actors, the player, projectiles, and the records
// the game builds when they hit.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "RE/B/BSPointerHandle.h"
#include "RE/BSCore.h"
#include "RE/H/HitData.h"
#include "RE/Forms.h"
#include "RE/NiNodes.h"

namespace RE
{
	class TESObjectREFR;
	class Actor;
	class MagicCaster;

	// A counted reference, or null when the handle names nothing live.
	[[nodiscard]] NiPointer<TESObjectREFR> LookupReferenceByHandle(ObjectRefHandle handle);

	enum class ExtraDataType : std::uint8_t
	{
		kWorn = 0x16,
		kWornLeft = 0x17,
	};

	class BSExtraData
	{
	public:
		BSExtraData* next{ nullptr };
		ExtraDataType type{};
	};

	class ExtraDataList
	{
	public:
		BSExtraData* data{ nullptr };
		[[nodiscard]] bool HasType(ExtraDataType type) const noexcept
		{
			for (auto* d = data; d; d = d->next)
				if (d->type == type)
					return true;
			return false;
		}
	};

	class InventoryEntryData
	{
	public:
		TESBoundObject* object{ nullptr };
		std::int32_t countDelta{ 0 };
		std::uint32_t pad{ 0 };
		BSSimpleList<ExtraDataList*>* extraLists{ nullptr };

		[[nodiscard]] bool IsWorn() const noexcept
		{
			bool worn = false;
			if (extraLists)
				extraLists->ForEach([&](const ExtraDataList* x) {
					worn = worn || x->HasType(ExtraDataType::kWorn) || x->HasType(ExtraDataType::kWornLeft);
				});
			return worn;
		}
	};

	class InventoryChanges
	{
	public:
		BSSimpleList<InventoryEntryData*>* entryList{ nullptr };
	};

	class EffectSetting;

	class ActiveEffect
	{
	public:
		enum Flag : std::uint32_t
		{
			kInactive = 1U << 15,
		};
		void** vtable{ nullptr };
		ActorHandle caster;
		std::uint32_t flags{ 0 };
		Effect* effect{ nullptr };
		float elapsedSeconds{ 0.0F };
		float duration{ 0.0F };
		float magnitude{ 0.0F };
		std::uint32_t pad{ 0 };

		[[nodiscard]] EffectSetting* GetBaseObject() const noexcept { return effect ? effect->baseEffect : nullptr; }
		[[nodiscard]] bool IsInactive() const noexcept { return (flags & kInactive) != 0; }
	};

	struct bhkCharacterController
	{
		// Half-extents of the controller's collision shape: x, y horizontal, z vertical.
		NiPoint3 collisionBoundCenter;
		NiPoint3 collisionBoundExtents;
	};

	class TESObjectREFR : public TESForm
	{
	public:
		static constexpr auto kFormType = FormType::Reference;

		BSRefCount refCount;
		ObjectRefHandle selfHandle;
		TESBoundObject* baseObject{ nullptr };
		NiPoint3 position;
		NiPoint3 angle;
		InventoryChanges* inventory{ nullptr };

		[[nodiscard]] TESBoundObject* GetBaseObject() const noexcept { return baseObject; }
		[[nodiscard]] ObjectRefHandle GetHandle() const noexcept { return selfHandle; }
		[[nodiscard]] const NiPoint3& GetPosition() const noexcept { return position; }
		[[nodiscard]] bool IsPlayerRef() const noexcept { return formID == 0x14; }
		void IncRef() noexcept { refCount.IncRef(); }
		void DecRef() noexcept { refCount.DecRef(); }

		[[nodiscard]] bool IsDead(bool notEssential = true) const;
		[[nodiscard]] NiAVObject* Get3D() const;
		void GetLinearVelocity(NiPoint3& velocity) const;
		[[nodiscard]] const char* GetDisplayFullName();

		using Count = std::int32_t;
		using InventoryItemMap = std::map<TESBoundObject*, std::pair<Count, std::unique_ptr<InventoryEntryData>>>;
		// Entries that pass `filter`, with their counts (copies owned by the caller).
		template <class Filter>
		[[nodiscard]] InventoryItemMap GetInventory(Filter&& filter) const
		{
			InventoryItemMap items;
			if (inventory && inventory->entryList)
				inventory->entryList->ForEach([&](const InventoryEntryData* e) {
					if (e->object && filter(*e->object))
						items.emplace(e->object, std::pair{ e->countDelta, std::make_unique<InventoryEntryData>(*e) });
				});
			return items;
		}
		// The same entries walked in place, for callers that must not allocate.
		template <class F>
		void ForEachInventoryEntry(F&& f) const
		{
			if (inventory && inventory->entryList)
				inventory->entryList->ForEach([&](const InventoryEntryData* e) { f(*e); });
		}
	};

	namespace MagicSystem
	{
		enum class CastingSource : std::uint32_t
		{
			kLeftHand = 0,
			kRightHand = 1,
			kOther = 2,
			kInstant = 3,
		};
	}

	class Actor : public TESObjectREFR
	{
	public:
		static constexpr auto kFormType = FormType::ActorCharacter;
		enum class FlyState : std::uint32_t
		{
			kNone = 0,
			kTakeOff = 1,
			kCruising = 2,
			kHovering = 3,
			kLanding = 4,
			kPerching = 5,
			kAction = 6,
		};

		std::uint32_t actorState1{ 0 };  // bits 18-20: flight state
		std::uint32_t pad{ 0 };
		bhkCharacterController* charController{ nullptr };
		BSSimpleList<ActiveEffect*>* activeEffects{ nullptr };

		[[nodiscard]] TESNPC* GetActorBase() const noexcept
		{
			return baseObject && baseObject->Is(FormType::NPC) ? static_cast<TESNPC*>(baseObject) : nullptr;
		}
		[[nodiscard]] TESRace* GetRace() const noexcept
		{
			auto* npc = GetActorBase();
			return npc ? npc->GetRace() : nullptr;
		}
		[[nodiscard]] FlyState GetFlyState() const noexcept
		{
			return static_cast<FlyState>((actorState1 & 0x1C0000) >> 18);
		}
		[[nodiscard]] bhkCharacterController* GetCharController() const noexcept { return charController; }
		[[nodiscard]] BSSimpleList<ActiveEffect*>* GetActiveEffectList() const noexcept { return activeEffects; }

		[[nodiscard]] bool IsValidTarget(TESObjectREFR* other) const;
		[[nodiscard]] float GetBaseActorValue(ActorValue av) const;
		[[nodiscard]] MagicCaster* GetMagicCaster(MagicSystem::CastingSource source);
	};

	class PlayerCharacter : public Actor
	{
	public:
		[[nodiscard]] static PlayerCharacter* GetSingleton();
		void AddSkillExperience(ActorValue skill, float experience);
	};

	class MagicCaster
	{
	public:
		void** vtable{ nullptr };
		Actor* owner{ nullptr };
		void CastSpellImmediate(MagicItem* spell, bool noHitEffectArt, TESObjectREFR* target, float effectiveness,
			bool hostileEffectivenessOnly, float magnitudeOverride, Actor* blameActor);
	};

	enum class ImpactResult : std::uint32_t
	{
		kNone = 0,
		kDestroy = 1,
		kBounce = 2,
		kImpale = 3,
		kStick = 4,
	};

	class Projectile : public TESObjectREFR
	{
	public:
		// The virtual operation that the game calls through offset 0x5C0 of the table.
		static constexpr std::ptrdiff_t kImpactVirtualOffset = 0x5C0;

		struct ImpactData
		{
			NiPoint3 desiredTargetLoc;  // the impact point, world coordinates
			NiPoint3 negativeVelocity;
			ObjectRefHandle collidee;
			std::uint32_t pad1C{ 0 };
			NiNode* damageRootNode{ nullptr };  // the node the game reports as struck, or null
			ImpactResult impactResult{ ImpactResult::kNone };
			std::uint32_t pad2C{ 0 };
		};

		BSTArray<ImpactData*> impacts;
		NiPoint3 linearVelocity;
		float livingTime{ 0.0F };
		float distanceMoved{ 0.0F };
		std::uint32_t flags{ 0 };
		ObjectRefHandle shooter;
		ImpactResult impactResult{ ImpactResult::kNone };
		std::uint32_t pad{ 0 };
		TESObjectWEAP* weaponSource{ nullptr };
		TESAmmo* ammoSource{ nullptr };
	};

	class ArrowProjectile : public Projectile
	{
	public:
		static constexpr auto kFormType = FormType::ProjectileArrow;
	};

	class MissileProjectile : public Projectile
	{
	public:
		static constexpr auto kFormType = FormType::ProjectileMissile;
	};
}
