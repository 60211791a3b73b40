#pragma once
// A compact map from form ID to editor ID text, built once and then only read.
//
// The game holds millions of forms and the rule conditions read an editor ID on
// every hit, so the map is small and flat: Robin Hood open addressing over
// 8-byte slots into one contiguous text arena. A slot is {form ID, packed},
// packed = (arena offset / 2 + 1) << 5 | length code; 0 marks an empty slot.
// Texts shorter than 31 characters keep their length in the code, so a look-up
// touches one slot and nothing else; longer ones (code 31) start with their
// length as LEB128. Texts start at even offsets, so the arena holds up to 256 MB.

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

		// Adds the entry unless the form ID is already held; true when added. False
		// also when the arena is full (beyond 256 MB of text).
		bool Insert(std::uint32_t formID, std::string_view editorID);

		// The text held for `formID`, or the empty text. Never changes the map.
		[[nodiscard]] std::string_view Find(std::uint32_t formID) const noexcept;
		[[nodiscard]] bool Contains(std::uint32_t formID) const noexcept;

		// Brings the home slot of `formID` towards the cache ahead of an Insert or Find.
		void Prefetch(std::uint32_t formID) const noexcept;

		[[nodiscard]] std::size_t size() const noexcept { return _size; }
		[[nodiscard]] bool empty() const noexcept { return _size == 0; }
		// Bytes held by the slots and the arena (their capacities).
		[[nodiscard]] std::size_t MemoryBytes() const noexcept;

		void Clear() noexcept;

	private:
		struct Slot
		{
			std::uint32_t formID;
			std::uint32_t packed;
		};
		static_assert(sizeof(Slot) == 8);

		[[nodiscard]] std::size_t Home(std::uint32_t formID) const noexcept;
		[[nodiscard]] std::size_t Distance(const Slot& slot, std::size_t at) const noexcept;
		[[nodiscard]] const Slot* Locate(std::uint32_t formID) const noexcept;
		// Carries `slot` on from slot `i`, `d` steps from its home, swapping it for each poorer
		// entry, until an empty slot takes what is carried. The caller knows the ID is absent.
		void Place(Slot slot, std::size_t i, std::size_t d);
		void Rehash(std::size_t slotCount);

		std::vector<Slot> _slots;
		std::vector<char> _arena;
		std::size_t _size{ 0 };
	};
}
