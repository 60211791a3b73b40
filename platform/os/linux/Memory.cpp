// Linux memory services: page protection through mprotect, near blocks through mmap hints.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "Maps.h"
#include "SKSE/detail/OS.h"

namespace SKSE::detail::os
{
	namespace
	{
		// Keep a margin below 2 GB so a rel32 from anywhere in the module reaches every byte.
		constexpr std::uintptr_t kReach = 0x7FFF0000;

		int ToNative(std::uint32_t protection) noexcept
		{
			return ((protection & kRead) ? PROT_READ : 0) | ((protection & kWrite) ? PROT_WRITE : 0) |
			       ((protection & kExecute) ? PROT_EXEC : 0);
		}

		// The mask works because a page size is a power of two: with 4 KB pages 0x1FFE goes down
		// to 0x1000 and up to 0x2000.
		std::uintptr_t PageDown(std::uintptr_t address) noexcept { return address & ~(PageSize() - 1); }
		std::uintptr_t PageUp(std::uintptr_t address) noexcept { return PageDown(address + PageSize() - 1); }

		// Maps at exactly this address or not at all. MAP_FIXED_NOREPLACE refuses an occupied
		// range, where plain MAP_FIXED would replace what is mapped there.
		void* MapAt(std::uintptr_t address, std::size_t size) noexcept
		{
			void* hint = reinterpret_cast<void*>(address);
			void* result = ::mmap(hint, size, PROT_READ | PROT_WRITE | PROT_EXEC,
				MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
			if (result == MAP_FAILED)
				return nullptr;
			if (result != hint) {  // kernels before 4.17 treat the flag as a mere hint
				::munmap(result, size);
				return nullptr;
			}
			return result;
		}
	}

	std::size_t PageSize() noexcept
	{
		static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
		return size;
	}

	void* AllocateNear(std::uintptr_t nearBase, std::size_t nearSize, std::size_t size) noexcept
	{
		if (size == 0)
			return nullptr;
		size = PageUp(size);
		const std::uintptr_t nearEnd = nearBase + nearSize;
		// The block must start within reach of the module's end and finish within reach of its
		// base. For a base of 0x140000000, size 0x1000000 and a 0x1000 block, starts run from
		// 0xC1010000 to 0x1BFFEF000. Page zero is excluded, so 0 can mean "no candidate" below.
		const std::uintptr_t lowest = nearEnd > kReach + PageSize() ? PageUp(nearEnd - kReach) : PageSize();
		const std::uintptr_t highest = PageDown(nearBase + kReach - size);  // last allowed start
		if (highest < lowest)
			return nullptr;

		// Walk the gaps between mapped regions, nearest to the module first on each side.
		std::uintptr_t bestAbove = 0, bestBelow = 0;
		std::uintptr_t previousEnd = 0;
		const auto consider = [&](std::uintptr_t gapBegin, std::uintptr_t gapEnd) {
			gapBegin = std::max(PageUp(gapBegin), lowest);
			// Capping the gap at highest + size keeps a start of gapEnd - size at or below
			// highest.
			gapEnd = std::min(PageDown(gapEnd), highest + size);
			if (gapEnd <= gapBegin || gapEnd - gapBegin < size)
				return;
			if (gapBegin >= nearEnd) {
				// Regions come in ascending order, so the first fitting gap above is the nearest
				// one.
				if (!bestAbove)
					bestAbove = gapBegin;
			} else if (gapEnd <= nearBase) {
				bestBelow = gapEnd - size;  // later gaps below are nearer
			}
		};
		linux_maps::ForEachRegion([&](const linux_maps::Region& region) {
			if (region.begin > previousEnd)
				consider(previousEnd, region.begin);
			previousEnd = std::max(previousEnd, region.end);
			return true;
		});
		// The walk only reports gaps that end at a region; this covers the space after the last
		// one.
		consider(previousEnd, highest + size);

		for (const auto candidate : { bestAbove, bestBelow }) {
			if (candidate)
				if (void* block = MapAt(candidate, size))
					return block;
		}
		// The map may have changed under us: probe outward in 64 KB steps.
		constexpr std::uintptr_t kStep = 0x10000;
		for (std::uintptr_t distance = kStep; distance < kReach; distance += kStep) {
			const auto above = PageUp(nearEnd) + distance;
			// Written as a sum because nearBase - distance - size could wrap below zero.
			const bool belowFits = nearBase >= lowest + distance + size;
			if (above > highest && !belowFits)
				break;
			if (above <= highest)
				if (void* block = MapAt(above, size))
					return block;
			if (belowFits)
				if (void* block = MapAt(PageDown(nearBase - distance - size), size))
					return block;
		}
		return nullptr;
	}

	bool Protect(std::uintptr_t address, std::size_t size, std::uint32_t protection) noexcept
	{
		// mprotect needs a page-aligned start, and a patch may cross a page: five bytes at 0x1FFE
		// cover 0x1000 to 0x3000.
		const auto begin = PageDown(address);
		const auto end = PageUp(address + size);
		return ::mprotect(reinterpret_cast<void*>(begin), end - begin, ToNative(protection)) == 0;
	}

	std::optional<std::size_t> QueryProtection(std::uintptr_t address, std::size_t size,
		Mapping* out, std::size_t capacity) noexcept
	{
		const auto begin = PageDown(address);
		const auto end = PageUp(address + size);
		std::size_t count = 0;
		// Everything from begin up to covered is known to be mapped; a region starting beyond it
		// reveals a hole.
		std::uintptr_t covered = begin;
		bool ok = true;
		const bool read = linux_maps::ForEachRegion([&](const linux_maps::Region& region) {
			if (region.end <= covered)
				return true;
			if (region.begin > covered || count == capacity) {  // a hole, or too fragmented
				ok = false;
				return false;
			}
			// Entries are clipped to the requested pages, so restoring from them leaves the rest
			// of a larger region untouched.
			const auto regionEnd = std::min(region.end, end);
			out[count++] = { covered, regionEnd, region.protection };
			covered = regionEnd;
			return covered < end;
		});
		if (!read || !ok || covered < end)
			return std::nullopt;
		return count;
	}
}
