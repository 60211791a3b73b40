#pragma once
// A compact map from form ID to editor ID text, built once and then only read.
//
// The game holds millions of forms and the rule conditions read an editor ID on
// every hit, so the map is small and flat: open addressing over 8-byte slots
// {form ID, offset + 1} into one contiguous text arena, where each text is a
// length (LEB128) followed by its bytes. Slot offset 0 marks an empty slot.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Tarsivel
{
	class EditorIDMap
	{
	public:
		// Room for `count` entries with about `textBytes` of text, without rehashing.
		void Reserve(std::size_t count, std::size_t textBytes);

		// Adds the entry unless the form ID is already held; true when added.
		bool Insert(std::uint32_t formID, std::string_view editorID);

		// The text held for `formID`, or the empty text. Never changes the map.
		[[nodiscard]] std::string_view Find(std::uint32_t formID) const noexcept;
		[[nodiscard]] bool Contains(std::uint32_t formID) const noexcept;

		[[nodiscard]] std::size_t size() const noexcept { return _size; }
		[[nodiscard]] bool empty() const noexcept { return _size == 0; }
		// Bytes held by the slots and the arena (their capacities).
		[[nodiscard]] std::size_t MemoryBytes() const noexcept;

		void Clear() noexcept;

	private:
		struct Slot
		{
			std::uint32_t formID;
			std::uint32_t offset;  // arena offset + 1; 0 when the slot is empty
		};
		static_assert(sizeof(Slot) == 8);

		[[nodiscard]] std::size_t Home(std::uint32_t formID) const noexcept;
		void Rehash(std::size_t slotCount);

		std::vector<Slot> _slots;
		std::vector<char> _arena;
		std::size_t _size{ 0 };
		unsigned _shift{ 64 };  // 64 - log2(slot count): the hash keeps the top bits
	};
}
