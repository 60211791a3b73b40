#pragma once
// One item of a reference's extra data. Its type comes only from its table.

#include <cstddef>
#include <cstdint>

#include "RE/VTable.h"

namespace RE
{
	enum class ExtraDataType : std::uint8_t
	{
		kContainerChanges = 0x15,
		kWorn = 0x16,
		kWornLeft = 0x17,
	};

	class BSExtraData
	{
	public:
		static constexpr std::size_t kGetType = 1;  // ExtraDataType GetType() const

		void* vtable{ nullptr };        // 00
		BSExtraData* next{ nullptr };   // 08

		[[nodiscard]] ExtraDataType GetType() const
		{
			return static_cast<ExtraDataType>(detail::CallVirtual<std::uint8_t>(this, kGetType));
		}
	};
	static_assert(sizeof(BSExtraData) == 0x10 && offsetof(BSExtraData, next) == 0x08);
}
