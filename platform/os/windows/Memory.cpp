// Windows memory services: near blocks by walking the address space with VirtualQuery and
// reserving free ranges with VirtualAlloc; page protection through VirtualProtect.
#include "Win32.h"

#include <algorithm>

#include "SKSE/detail/OS.h"

namespace SKSE::detail::os
{
	namespace
	{
		// Keep a margin below 2 GB so a rel32 from anywhere in the module reaches every byte.
		constexpr std::uintptr_t kReach = 0x7FFF0000;

		const SYSTEM_INFO& System() noexcept
		{
			static const SYSTEM_INFO info = [] {
				SYSTEM_INFO i{};
				::GetSystemInfo(&i);
				return i;
			}();
			return info;
		}

		// Reservations start on the allocation granularity (64 KB), not on a page.
		std::uintptr_t Granularity() noexcept { return System().dwAllocationGranularity; }
		std::uintptr_t AlignDown(std::uintptr_t value, std::uintptr_t unit) noexcept { return value & ~(unit - 1); }
		std::uintptr_t AlignUp(std::uintptr_t value, std::uintptr_t unit) noexcept { return AlignDown(value + unit - 1, unit); }

		DWORD ToNative(std::uint32_t protection) noexcept
		{
			const bool read = protection & kRead, write = protection & kWrite, execute = protection & kExecute;
			// Windows has no write-only pages; writing implies reading.
			if (execute)
				return write ? PAGE_EXECUTE_READWRITE : read ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
			return write ? PAGE_READWRITE : read ? PAGE_READONLY : PAGE_NOACCESS;
		}

		std::uint32_t FromNative(DWORD native) noexcept
		{
			switch (native & 0xFF) {  // without PAGE_GUARD, PAGE_NOCACHE and the like
			case PAGE_READONLY:
				return kRead;
			case PAGE_READWRITE:
			case PAGE_WRITECOPY:
				return kRead | kWrite;
			case PAGE_EXECUTE:
				return kExecute;
			case PAGE_EXECUTE_READ:
				return kRead | kExecute;
			case PAGE_EXECUTE_READWRITE:
			case PAGE_EXECUTE_WRITECOPY:
				return kReadWriteExecute;
			default:
				return kNone;
			}
		}

		void* ReserveAt(std::uintptr_t address, std::size_t size) noexcept
		{
			return ::VirtualAlloc(reinterpret_cast<void*>(address), size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
		}

		// The free range holding `address`, or false when it is taken.
		bool FreeRange(std::uintptr_t address, std::uintptr_t& begin, std::uintptr_t& end) noexcept
		{
			MEMORY_BASIC_INFORMATION info{};
			if (::VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof(info)) == 0)
				return false;
			begin = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
			end = begin + info.RegionSize;
			return info.State == MEM_FREE;
		}
	}

	std::size_t PageSize() noexcept
	{
		return System().dwPageSize;
	}

	void* AllocateNear(std::uintptr_t nearBase, std::size_t nearSize, std::size_t size) noexcept
	{
		if (size == 0)
			return nullptr;
		const std::uintptr_t unit = Granularity();
		const std::uintptr_t nearEnd = nearBase + nearSize;
		const auto lowestApp = reinterpret_cast<std::uintptr_t>(System().lpMinimumApplicationAddress);
		const auto highestApp = reinterpret_cast<std::uintptr_t>(System().lpMaximumApplicationAddress);
		const std::uintptr_t lowest = AlignUp(std::max(nearEnd > kReach ? nearEnd - kReach : 0, lowestApp), unit);
		const std::uintptr_t highest = std::min(nearBase + kReach, highestApp);  // one past the last allowed byte
		if (highest < size || highest - size < lowest)
			return nullptr;

		// Upwards from the module's end: the first free range big enough.
		for (std::uintptr_t at = AlignUp(nearEnd, unit); at + size <= highest;) {
			std::uintptr_t begin = 0, end = 0;
			const bool free = FreeRange(at, begin, end);
			if (end <= at)
				break;
			if (free && end - at >= size)
				if (void* block = ReserveAt(at, size))
					return block;
			at = AlignUp(end, unit);
		}
		// Downwards from the module's base: the highest start whose block fits in a free range.
		for (std::uintptr_t at = AlignDown(nearBase - std::min<std::uintptr_t>(nearBase, size), unit); at >= lowest;) {
			std::uintptr_t begin = 0, end = 0;
			const bool free = FreeRange(at, begin, end);
			if (free && end - at >= size)
				if (void* block = ReserveAt(at, size))
					return block;
			// Step below the range holding `at`, keeping the block's end inside the next one down.
			if (begin < lowest + size || begin == 0)
				break;
			at = AlignDown(begin - size, unit);
		}
		return nullptr;
	}

	bool Protect(std::uintptr_t address, std::size_t size, std::uint32_t protection) noexcept
	{
		DWORD old = 0;
		if (!::VirtualProtect(reinterpret_cast<void*>(address), size, ToNative(protection), &old))
			return false;
		// Bytes made executable again may have just been written: the processor must see them.
		if (protection & kExecute)
			::FlushInstructionCache(::GetCurrentProcess(), reinterpret_cast<const void*>(address), size);
		return true;
	}

	std::optional<std::size_t> QueryProtection(std::uintptr_t address, std::size_t size,
		Mapping* out, std::size_t capacity) noexcept
	{
		const auto page = PageSize();
		const auto end = AlignUp(address + size, page);
		std::size_t count = 0;
		for (std::uintptr_t covered = AlignDown(address, page); covered < end;) {
			MEMORY_BASIC_INFORMATION info{};
			if (::VirtualQuery(reinterpret_cast<const void*>(covered), &info, sizeof(info)) == 0 ||
				info.State != MEM_COMMIT || count == capacity)
				return std::nullopt;  // a hole, or too fragmented
			const auto regionEnd = std::min(reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize, end);
			out[count++] = { covered, regionEnd, FromNative(info.Protect) };
			covered = regionEnd;
		}
		return count;
	}
}
