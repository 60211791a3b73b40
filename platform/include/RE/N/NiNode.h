#pragma once
// A node of the scene graph: an object with children.

#include <cstddef>
#include <cstdint>

#include "RE/N/NiAVObject.h"

namespace RE
{
	// The game's array of counted children. Its slots run to the capacity, and any may be null.
	template <class T>
	class NiTObjectArray
	{
	public:
		void* vtable{ nullptr };        // 00
		T* _data{ nullptr };            // 08
		std::uint16_t _capacity{ 0 };   // 10
		std::uint16_t _freeIdx{ 0 };    // 12
		std::uint16_t _size{ 0 };       // 14
		std::uint16_t _growthSize{ 0 };  // 16

		[[nodiscard]] T* begin() const noexcept { return _data; }
		[[nodiscard]] T* end() const noexcept { return _data + _capacity; }
	};
	static_assert(sizeof(NiTObjectArray<void*>) == 0x18);

	class NiNode
	{
	public:
		NiAVObject object;                        // 000
		NiTObjectArray<NiAVObject*> children;     // 110: NiPointer slots, one pointer each

		// The NiAVObject's members, for callers that walk the graph.
		[[nodiscard]] NiAVObject* AsObject() noexcept { return &object; }
		[[nodiscard]] const NiAVObject* AsObject() const noexcept { return &object; }
		[[nodiscard]] const char* GetName() const noexcept { return object.GetName(); }

		// Every slot up to the capacity; null slots included.
		[[nodiscard]] NiAVObject* const* begin() const noexcept { return children.begin(); }
		[[nodiscard]] NiAVObject* const* end() const noexcept { return children.end(); }
	};
	static_assert(sizeof(NiNode) == 0x128);
	static_assert(offsetof(NiNode, children) + offsetof(NiTObjectArray<void*>, _data) == 0x118);
	static_assert(offsetof(NiNode, children) + offsetof(NiTObjectArray<void*>, _capacity) == 0x120);
	static_assert(offsetof(NiNode, children) + offsetof(NiTObjectArray<void*>, _size) == 0x124);
}
