#pragma once
// A reference: a form placed in the world. Its members up to the extra data hold on every
// runtime; what follows moves by 8 at 1.6.629, where the extra data grew a table.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "RE/B/BSHandleRefObject.h"
#include "RE/B/BSPointerHandle.h"
#include "RE/E/ExtraContainerChanges.h"
#include "RE/E/ExtraDataList.h"
#include "RE/I/InventoryChanges.h"
#include "RE/M/MagicSystem.h"
#include "RE/N/NiPoint3.h"
#include "RE/N/NiPointer.h"
#include "RE/RelocateMember.h"
#include "RE/T/TESBoundObject.h"
#include "RE/T/TESForm.h"

namespace RE
{
	class NiAVObject;
	class MagicCaster;

	class TESObjectREFR
	{
	public:
		static constexpr auto kFormType = FormType::Reference;

		// Indices in the reference's table.
		static constexpr std::size_t kGetMagicCaster = 0x5C;     // MagicCaster* (CastingSource)
		static constexpr std::size_t kGet3D = 0x70;              // NiAVObject* Get3D2() const
		static constexpr std::size_t kGetLinearVelocity = 0x86;  // void (NiPoint3&) const
		static constexpr std::size_t kIsDead = 0x99;             // bool (bool notEssential) const

		static constexpr MemberOffset kSize{ 0x98, 0xA0 };

		TESForm form;                          // 00
		BSHandleRefObject handleRefObject;     // 20: counted at 28
		void* eventSinkVtable{ nullptr };      // 30: BSTEventSink
		void* animationGraphVtable{ nullptr };  // 38: IAnimationGraphManagerHolder
		TESBoundObject* baseObject{ nullptr };  // 40: data.objectReference
		NiPoint3 angle;                        // 48
		NiPoint3 location;                     // 54
		void* parentCell{ nullptr };           // 60
		void* loadedData{ nullptr };           // 68
		ExtraDataList extraList;               // 70

		RE_FORM_OPERATIONS
		[[nodiscard]] TESObjectREFR* AsReference() noexcept { return this; }
		[[nodiscard]] const TESObjectREFR* AsReference() const noexcept { return this; }

		[[nodiscard]] TESBoundObject* GetBaseObject() const noexcept { return baseObject; }
		[[nodiscard]] const NiPoint3& GetPosition() const noexcept { return location; }
		[[nodiscard]] bool IsPlayerRef() const noexcept { return form.formID == 0x14; }
		void IncRef() noexcept { handleRefObject.IncRef(); }
		void DecRef() { handleRefObject.DecRef(); }

		[[nodiscard]] bool IsDead(bool notEssential = true) const
		{
			return detail::CallVirtual<bool>(this, kIsDead, notEssential);
		}
		[[nodiscard]] NiAVObject* Get3D() const { return detail::CallVirtual<NiAVObject*>(this, kGet3D); }
		void GetLinearVelocity(NiPoint3& velocity) const
		{
			detail::CallVirtual<void>(this, kGetLinearVelocity, &velocity);
		}
		[[nodiscard]] MagicCaster* GetMagicCaster(MagicSystem::CastingSource source)
		{
			return detail::CallVirtual<MagicCaster*>(this, kGetMagicCaster, source);
		}
		// The game's member function; "" when the game names nothing.
		[[nodiscard]] const char* GetDisplayFullName();

		// The inventory, from the extra data that holds it; null when there is none.
		[[nodiscard]] InventoryChanges* GetInventoryChanges(Layout layout = RunningLayout()) const
		{
			const auto* extra = extraList.GetByType(ExtraDataType::kContainerChanges, layout);
			return extra ? reinterpret_cast<const ExtraContainerChanges*>(extra)->changes : nullptr;
		}

		using Count = std::int32_t;
		using InventoryItemMap = std::map<TESBoundObject*, std::pair<Count, std::unique_ptr<InventoryEntryData>>>;
		// Entries that pass `filter`, with their counts (copies owned by the caller).
		template <class Filter>
		[[nodiscard]] InventoryItemMap GetInventory(Filter&& filter) const
		{
			InventoryItemMap items;
			ForEachInventoryEntry([&](const InventoryEntryData& e) {
				if (e.object && filter(*e.object))
					items.emplace(e.object, std::pair{ e.countDelta, std::make_unique<InventoryEntryData>(e) });
			});
			return items;
		}
		// The same entries walked in place, for callers that must not allocate.
		template <class F>
		void ForEachInventoryEntry(F&& f) const
		{
			const auto* inventory = GetInventoryChanges();
			if (inventory && inventory->entryList)
				inventory->entryList->ForEach([&](const InventoryEntryData* e) { f(*e); });
		}
	};
	static_assert(std::is_standard_layout_v<TESObjectREFR>);
	static_assert(sizeof(TESObjectREFR) == 0x88);  // the part that holds on every runtime
	static_assert(offsetof(TESObjectREFR, handleRefObject) == 0x20 && offsetof(TESObjectREFR, baseObject) == 0x40);
	static_assert(offsetof(TESObjectREFR, angle) == 0x48 && offsetof(TESObjectREFR, location) == 0x54);
	static_assert(offsetof(TESObjectREFR, extraList) == 0x70);
	static_assert(offsetof(TESObjectREFR, handleRefObject) + offsetof(BSHandleRefObject, refCount) == 0x28);
	// The extra data grows by its table at 1.6.629, and the reference with it.
	static_assert(offsetof(TESObjectREFR, extraList) + ExtraDataList::kSize.pre629 + 0x10 == TESObjectREFR::kSize.pre629);
	static_assert(offsetof(TESObjectREFR, extraList) + ExtraDataList::kSize.post629 + 0x10 == TESObjectREFR::kSize.post629);

	// The reference a record (an actor, the player, a projectile) begins with; null for null.
	template <class T>
	[[nodiscard]] auto* AsReference(T* record) noexcept
	{
		return record ? record->AsReference() : nullptr;
	}

	// A counted reference, or null when the handle names nothing live.
	[[nodiscard]] NiPointer<TESObjectREFR> LookupReferenceByHandle(ObjectRefHandle handle);
}

// The reference operations of a record whose first member is (or begins with) its reference.
#define RE_REFERENCE_OPERATIONS                                                                                    \
	RE_FORM_OPERATIONS                                                                                             \
	[[nodiscard]] ::RE::TESObjectREFR* AsReference() noexcept { return reinterpret_cast<::RE::TESObjectREFR*>(this); } \
	[[nodiscard]] const ::RE::TESObjectREFR* AsReference() const noexcept                                          \
	{                                                                                                              \
		return reinterpret_cast<const ::RE::TESObjectREFR*>(this);                                                 \
	}                                                                                                              \
	[[nodiscard]] ::RE::TESBoundObject* GetBaseObject() const noexcept { return AsReference()->GetBaseObject(); }  \
	[[nodiscard]] const ::RE::NiPoint3& GetPosition() const noexcept { return AsReference()->GetPosition(); }     \
	[[nodiscard]] bool IsPlayerRef() const noexcept { return AsReference()->IsPlayerRef(); }                       \
	[[nodiscard]] bool IsDead(bool notEssential = true) const { return AsReference()->IsDead(notEssential); }      \
	[[nodiscard]] ::RE::NiAVObject* Get3D() const { return AsReference()->Get3D(); }                               \
	void GetLinearVelocity(::RE::NiPoint3& velocity) const { AsReference()->GetLinearVelocity(velocity); }         \
	[[nodiscard]] const char* GetDisplayFullName() { return AsReference()->GetDisplayFullName(); }                 \
	[[nodiscard]] ::RE::MagicCaster* GetMagicCaster(::RE::MagicSystem::CastingSource source)                       \
	{                                                                                                              \
		return AsReference()->GetMagicCaster(source);                                                              \
	}                                                                                                              \
	template <class F>                                                                                             \
	void ForEachInventoryEntry(F&& f) const                                                                        \
	{                                                                                                              \
		AsReference()->ForEachInventoryEntry(static_cast<F&&>(f));                                                 \
	}                                                                                                              \
	void IncRef() noexcept { AsReference()->IncRef(); }                                                            \
	void DecRef() { AsReference()->DecRef(); }
