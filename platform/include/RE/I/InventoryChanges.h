#pragma once
// A reference's inventory: the changes against its base object's.

#include <cstddef>

#include "RE/B/BSSimpleList.h"
#include "RE/I/InventoryEntryData.h"

namespace RE
{
	class TESObjectREFR;

	class InventoryChanges
	{
	public:
		BSSimpleList<InventoryEntryData*>* entryList{ nullptr };  // 00
		TESObjectREFR* owner{ nullptr };                          // 08
		// The rest is not read here.
	};
	static_assert(sizeof(InventoryChanges) == 0x10 && offsetof(InventoryChanges, owner) == 0x08);
}
