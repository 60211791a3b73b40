#pragma once
// An object of the scene graph: named, placed under a parent, with a world position and maybe
// a collision object (a hitbox). Whether it is a node comes from its table (AsNode).

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "RE/BSCore.h"
#include "RE/N/NiTransform.h"
#include "RE/VTable.h"

namespace RE
{
	class NiNode;

	class NiAVObject
	{
	public:
		static constexpr std::size_t kDeleteThis = 1;  // NiRefObject
		static constexpr std::size_t kAsNode = 3;      // NiObject: NiNode* (); null for non-nodes

		void* vtable{ nullptr };                  // 00
		std::atomic<std::uint32_t> refCount{ 0 };  // 08
		std::uint32_t pad0C{ 0 };                 // 0C
		BSFixedString name;                       // 10
		void* controllers{ nullptr };             // 18
		void** extra{ nullptr };                  // 20
		std::uint16_t extraDataSize{ 0 };         // 28
		std::uint16_t maxExtraDataSize{ 0 };      // 2A
		std::uint32_t pad2C{ 0 };                 // 2C
		NiNode* parent{ nullptr };                // 30
		std::uint32_t parentIndex{ 0 };           // 38
		std::uint32_t pad3C{ 0 };                 // 3C
		void* collisionObject{ nullptr };         // 40: a NiPointer<NiCollisionObject>
		NiTransform local;                        // 48
		NiTransform world;                        // 7C
		NiTransform previousWorld;                // B0
		float worldBound[4]{};                    // E4
		std::uint32_t flags{ 0 };                 // F4
		std::uint8_t padF8[0x18]{};               // F8

		[[nodiscard]] const char* GetName() const noexcept { return name.c_str(); }
		[[nodiscard]] NiNode* AsNode() { return detail::CallVirtual<NiNode*>(this, kAsNode); }
		[[nodiscard]] const NiNode* AsNode() const { return detail::CallVirtual<NiNode*>(this, kAsNode); }
		void IncRef() noexcept { refCount.fetch_add(1, std::memory_order_relaxed); }
		void DecRef()
		{
			if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
				detail::CallVirtual<void>(this, kDeleteThis);
		}
	};
	static_assert(sizeof(NiAVObject) == 0x110);
	static_assert(offsetof(NiAVObject, refCount) == 0x08 && offsetof(NiAVObject, name) == 0x10);
	static_assert(offsetof(NiAVObject, parent) == 0x30 && offsetof(NiAVObject, collisionObject) == 0x40);
	static_assert(offsetof(NiAVObject, local) == 0x48 && offsetof(NiAVObject, world) == 0x7C);
	static_assert(offsetof(NiAVObject, world) + offsetof(NiTransform, translate) == 0xA0);
	static_assert(offsetof(NiAVObject, flags) == 0xF4);
}
