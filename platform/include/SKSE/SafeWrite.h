#pragma once
// Writes into code: make the bytes writable, write, restore. Nothing is written when the
// protection cannot be changed. And the one read of code outside the game module (another
// plug-in's jump slot), which must not fault on an address that holds nothing.

#include <cstddef>
#include <cstdint>
#include <span>

namespace SKSE
{
	// Copies the bytes at `src` into `out` when every page they lie on is mapped readable and
	// executable; false, with nothing read, otherwise.
	[[nodiscard]] bool ReadExecutable(std::uintptr_t src, std::span<std::uint8_t> out) noexcept;

	void safe_write(std::uintptr_t dst, const void* src, std::size_t size) noexcept;
	void safe_fill(std::uintptr_t dst, std::uint8_t value, std::size_t count) noexcept;

	template <class T>
	void safe_write(std::uintptr_t dst, const T& value) noexcept
	{
		safe_write(dst, &value, sizeof(T));
	}
}
