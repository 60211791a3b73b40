// The tables of the game's objects, with the game's operations at the game's indices. Every
// other slot holds a trap, so a call at an index the game does not implement here ends the
// process at once instead of running whatever a table happened to hold.
#include <cstdio>
#include <cstdlib>

#include "Arrow.h"
#include "Tables.h"
#include "World.h"

namespace sim
{
	namespace
	{
		// Large enough for the highest index called on references (CheckValidTarget, 0xD6).
		constexpr std::size_t kReferenceSlots = 0x100;
		constexpr std::size_t kSmallSlots = 8;

		[[noreturn]] void GAME_ABI Trap(void* self)
		{
			std::fprintf(stderr, "sim: a game object's table was called at an index the game does not implement (%p)\n",
				self);
			std::abort();
		}

		void** NewTable(State& s, std::size_t slots)
		{
			auto** table = s.arena.NewArray<void*>(slots);
			for (std::size_t i = 0; i < slots; ++i)
				table[i] = reinterpret_cast<void*>(&Trap);
			return table;
		}

		template <class F>
		void Put(void** table, std::size_t index, F* function)
		{
			table[index] = reinterpret_cast<void*>(function);
		}

		RE::TESObjectREFR* Reference(void* self) { return static_cast<RE::TESObjectREFR*>(self); }

		// The actor whose sub-object at `offset` is `self`.
		RE::TESObjectREFR* ActorOfPart(void* self, RE::MemberOffset offset)
		{
			return reinterpret_cast<RE::TESObjectREFR*>(static_cast<std::byte*>(self) - offset.In(BootedState().layout));
		}

		// TESObjectREFR
		bool GAME_ABI IsDead(void* self, bool) { return InfoOf(Reference(self)).dead; }
		RE::NiAVObject* GAME_ABI Get3D(void* self) { return InfoOf(Reference(self)).root3D; }
		void GAME_ABI GetLinearVelocity(void* self, RE::NiPoint3* velocity) { *velocity = InfoOf(Reference(self)).velocity; }
		RE::MagicCaster* GAME_ABI GetMagicCaster(void* self, RE::MagicSystem::CastingSource source)
		{
			return CasterOf(Reference(self), static_cast<std::uint32_t>(source));
		}

		// Actor
		bool GAME_ABI CheckValidTarget(void* self, RE::TESObjectREFR* other)
		{
			return other && !BootedState().invalidTargets.contains({ Reference(self), other });
		}
		RE::BSSimpleList<RE::ActiveEffect*>* GAME_ABI GetActiveEffectList(void* self)
		{
			return InfoOf(ActorOfPart(self, RE::Actor::kMagicTarget)).activeEffects;
		}
		float GAME_ABI GetBaseActorValue(void* self, RE::ActorValue value)
		{
			const auto& values = InfoOf(ActorOfPart(self, RE::Actor::kActorValueOwner)).baseValues;
			const auto found = values.find(static_cast<std::int32_t>(value));
			return found == values.end() ? 0.0F : found->second;
		}

		// Projectile
		void GAME_ABI ProjectileLinearVelocity(void* self, RE::NiPoint3* velocity)
		{
			*velocity = static_cast<RE::Projectile*>(self)->linearVelocity(BootedState().layout);
		}

		// BSHandleRefObject: the world holds one count of its own, so this marks a fault.
		void GAME_ABI DeleteReference(void*) { ++BootedState().referencesDeleted; }

		// NiObject
		RE::NiNode* GAME_ABI NodeAsNode(void* self) { return static_cast<RE::NiNode*>(self); }
		RE::NiNode* GAME_ABI LeafAsNode(void*) { return nullptr; }

		// BSExtraData
		template <RE::ExtraDataType Type>
		std::uint8_t GAME_ABI GetType(void*)
		{
			return static_cast<std::uint8_t>(Type);
		}

		void PutReferenceOperations(void** table)
		{
			Put(table, RE::TESObjectREFR::kIsDead, &IsDead);
			Put(table, RE::TESObjectREFR::kGet3D, &Get3D);
			Put(table, RE::TESObjectREFR::kGetLinearVelocity, &GetLinearVelocity);
			Put(table, RE::TESObjectREFR::kGetMagicCaster, &GetMagicCaster);
		}
	}

	void BuildTables(State& s)
	{
		auto& t = s.tables;
		t.reference = NewTable(s, kReferenceSlots);
		PutReferenceOperations(t.reference);

		t.actor = NewTable(s, kReferenceSlots);
		PutReferenceOperations(t.actor);
		Put(t.actor, RE::Actor::kCheckValidTarget, &CheckValidTarget);

		t.projectile = NewTable(s, kReferenceSlots);
		PutReferenceOperations(t.projectile);
		Put(t.projectile, RE::TESObjectREFR::kGetLinearVelocity, &ProjectileLinearVelocity);
		Put(t.projectile, RE::Projectile::kGetKillOnCollision, &ProjectileImpactVirtual);

		t.handleRefObject = NewTable(s, kSmallSlots);
		Put(t.handleRefObject, RE::BSHandleRefObject::kDeleteThis, &DeleteReference);
		t.magicTarget = NewTable(s, kSmallSlots);
		Put(t.magicTarget, RE::Actor::kGetActiveEffectList, &GetActiveEffectList);
		t.actorValueOwner = NewTable(s, kSmallSlots);
		Put(t.actorValueOwner, RE::Actor::kGetBaseActorValue, &GetBaseActorValue);
		t.magicCaster = NewTable(s, kSmallSlots);
		Put(t.magicCaster, RE::MagicCaster::kCastSpellImmediate, &CastSpellImmediate);

		t.node = NewTable(s, kSmallSlots);
		Put(t.node, RE::NiAVObject::kAsNode, &NodeAsNode);
		t.leaf = NewTable(s, kSmallSlots);
		Put(t.leaf, RE::NiAVObject::kAsNode, &LeafAsNode);

		t.containerChanges = NewTable(s, kSmallSlots);
		Put(t.containerChanges, RE::BSExtraData::kGetType, &GetType<RE::ExtraDataType::kContainerChanges>);
		t.worn = NewTable(s, kSmallSlots);
		Put(t.worn, RE::BSExtraData::kGetType, &GetType<RE::ExtraDataType::kWorn>);
		t.wornLeft = NewTable(s, kSmallSlots);
		Put(t.wornLeft, RE::BSExtraData::kGetType, &GetType<RE::ExtraDataType::kWornLeft>);
		// None of the list's own operations is called by the kit: every slot traps.
		t.extraDataList = NewTable(s, kSmallSlots);
	}
}
