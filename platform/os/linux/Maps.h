#pragma once
// Reads /proc/self/maps line by line without allocating: the file is streamed through a
// window on the stack, so a process of any number of regions is walked whole, and the walk
// can run where nothing may throw.

#include <cstddef>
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
		std::string_view path;     // valid only during the callback; cut at the window's size
	};

	// Calls `visit(const Region&)` for each line in address order until it returns false.
	// False when the file cannot be read.
	template <class F>
	bool ForEachRegion(F&& visit);

	// Calls `visit(std::string_view line)` for each line that `read(char*, capacity)` gives
	// (bytes read, 0 at the end, negative on error) until it returns false. A line longer than
	// `window` bytes is visited cut to them. False when a read failed.
	template <class Read, class F>
	bool ForEachLine(Read&& read, char* window, std::size_t capacity, F&& visit) noexcept(noexcept(visit(std::string_view{})));

	bool ParseLine(std::string_view line, Region& region) noexcept;

	// The map file, open for reading; -1 when it cannot be.
	[[nodiscard]] int OpenMaps() noexcept;
	// Up to `capacity` bytes; 0 at the end, -1 on error. Retries on interruption.
	[[nodiscard]] long ReadSome(int fd, char* buffer, std::size_t capacity) noexcept;
	void Close(int fd) noexcept;
}

#include "Maps.inl"
