/*
 * Since the base item sits at offset 0, a BSExtraData pointer found by kType is also the address
 * of the whole object.
 */
#pragma once
// The extra data that holds a reference's inventory.

#include <cstddef>

#include "RE/B/BSExtraData.h"
#include "RE/I/InventoryChanges.h"

namespace RE
{
	class ExtraContainerChanges
	{
	public:
		static constexpr auto kType = ExtraDataType::kContainerChanges;

		BSExtraData extra;                     // 00
		InventoryChanges* changes{ nullptr };  // 10
	};
	static_assert(sizeof(ExtraContainerChanges) == 0x18 && offsetof(ExtraContainerChanges, changes) == 0x10);
}
