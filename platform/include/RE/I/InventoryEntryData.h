#pragma once
// One kind of item in an inventory: the object, the change in count, and its extra data.

#include <cstddef>
#include <cstdint>

#include "RE/B/BSSimpleList.h"
#include "RE/E/ExtraDataList.h"
#include "RE/T/TESBoundObject.h"

namespace RE
{
	class InventoryEntryData
	{
	public:
		TESBoundObject* object{ nullptr };                    // 00
		BSSimpleList<ExtraDataList*>* extraLists{ nullptr };  // 08
		std::int32_t countDelta{ 0 };                         // 10
		std::uint32_t pad14{ 0 };                             // 14

		// Worn in either hand (or on the body): some extra list holds Worn or WornLeft.
		[[nodiscard]] bool IsWorn(Layout layout = RunningLayout()) const noexcept
		{
			bool worn = false;
			if (extraLists)
				extraLists->ForEach([&](const ExtraDataList* x) {
					worn = worn || x->HasEitherType(ExtraDataType::kWorn, ExtraDataType::kWornLeft, layout);
				});
			return worn;
		}
	};
	static_assert(sizeof(InventoryEntryData) == 0x18);
	static_assert(offsetof(InventoryEntryData, extraLists) == 0x08 && offsetof(InventoryEntryData, countDelta) == 0x10);
}
