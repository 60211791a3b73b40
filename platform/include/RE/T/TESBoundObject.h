#pragma once
// A form that can be placed in the world: the base of items, actors' records and the like.

#include <cstdint>

#include "RE/T/TESForm.h"

namespace RE
{
	class TESBoundObject
	{
	public:
		TESForm form;                // 00
		std::uint8_t boundData[0x10]{};  // 20: the object's bounds, unread here

		RE_FORM_OPERATIONS
	};
	// The parts that follow a bound object in the records below start at 0x30.
	static_assert(sizeof(TESBoundObject) == 0x30);

	// The bound object a record (an item, an actor's record) begins with; null for null.
	template <class T>
	[[nodiscard]] TESBoundObject* AsBoundObject(T* record) noexcept
	{
		return record ? &record->boundObject : nullptr;
	}
}
