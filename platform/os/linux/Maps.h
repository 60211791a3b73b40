#pragma once
// Reads /proc/self/maps line by line without allocating.

#include <cstdint>
#include <string_view>

namespace SKSE::detail::os::linux_maps
{
	struct Region
	{
		std::uintptr_t begin;
		std::uintptr_t end;
		std::uint32_t protection;  // os::Protection bits
		std::uint64_t offset;
		std::uint64_t inode;
		std::string_view path;     // valid only during the callback
	};

	// Calls `visit(const Region&)` for each line in address order until it returns false.
	// False when the file cannot be read.
	template <class F>
	bool ForEachRegion(F&& visit);

	bool ParseLine(std::string_view line, Region& region) noexcept;
	// Reads the whole file into `buffer`; returns the length, or -1.
	long ReadAll(char* buffer, std::size_t capacity) noexcept;
}

#include "Maps.inl"
