#pragma once
// Writes into code: make the bytes writable, write, restore. Nothing is written when the
// protection cannot be changed.

#include <cstddef>
#include <cstdint>

namespace SKSE
{
	void safe_write(std::uintptr_t dst, const void* src, std::size_t size) noexcept;
	void safe_fill(std::uintptr_t dst, std::uint8_t value, std::size_t count) noexcept;

	template <class T>
	void safe_write(std::uintptr_t dst, const T& value) noexcept
	{
		safe_write(dst, &value, sizeof(T));
	}
}
