#pragma once
// The counted part of a reference. The low 10 bits of the count are the references held; the
// game deletes the object when they reach 0, through its own table (NiRefObject::DeleteThis).

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "RE/VTable.h"

namespace RE
{
	class BSHandleRefObject
	{
	public:
		static constexpr std::size_t kDeleteThis = 1;  // NiRefObject::DeleteThis()
		static constexpr std::uint32_t kRefCountMask = 0x3FF;
		static constexpr std::uint32_t kHandleValid = 1U << 10;

		void* vtable{ nullptr };                  // 00
		std::atomic<std::uint32_t> refCount{ 0 };  // 08
		std::uint32_t pad0C{ 0 };                 // 0C

		[[nodiscard]] std::uint32_t QRefCount() const noexcept { return refCount.load() & kRefCountMask; }
		void IncRef() noexcept { refCount.fetch_add(1, std::memory_order_relaxed); }
		void DecRef()
		{
			if (((refCount.fetch_sub(1, std::memory_order_acq_rel) - 1) & kRefCountMask) == 0)
				detail::CallVirtual<void>(this, kDeleteThis);
		}
	};
	static_assert(sizeof(BSHandleRefObject) == 0x10 && offsetof(BSHandleRefObject, refCount) == 0x08);
}
