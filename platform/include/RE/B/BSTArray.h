/*
 * Views a game array through its data pointer and element count; access is unchecked, and nothing
 * here allocates, grows or frees.
 */
#pragma once
// The game's growable array; the memory belongs to the game's heap.

#include <cstddef>
#include <cstdint>

namespace RE
{
	template <class T>
	struct BSTArray
	{
		T* data{ nullptr };           // 00
		std::uint32_t capacity{ 0 };  // 08
		std::uint32_t pad0C{ 0 };     // 0C
		std::uint32_t size{ 0 };      // 10
		std::uint32_t pad14{ 0 };     // 14

		[[nodiscard]] bool empty() const noexcept { return size == 0; }
		[[nodiscard]] T* begin() const noexcept { return data; }
		// With null data and size 0 both ends are null, so a range-for over an empty array does
		// nothing.
		[[nodiscard]] T* end() const noexcept { return data + size; }
		[[nodiscard]] T& operator[](std::uint32_t i) const noexcept { return data[i]; }
		[[nodiscard]] T& front() const noexcept { return data[0]; }
	};
	static_assert(sizeof(BSTArray<void*>) == 0x18 && offsetof(BSTArray<void*>, size) == 0x10);
}
