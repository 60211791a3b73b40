#pragma once
// Form ID to editor ID, built once when the game's data is loaded, and the look-up
// of a form by its editor ID in the game's own table.
//
// The rule conditions read an editor ID on every hit, and the map holds every
// form of the game (millions), so it is compact: open addressing over 8-byte
// slots {form ID, offset + 1} into one contiguous text arena, where each text is
// a length (LEB128) followed by its bytes. Slot offset 0 marks an empty slot.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "RE/Skyrim.h"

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

	// Empty from load until the data-loaded message; only InitFormEditorIDMap adds to it.
	extern EditorIDMap FormEditorIDMap;

	// Walks the game's editor-ID table into FormEditorIDMap (first slot for a form
	// wins) and logs the time it took.
	void InitFormEditorIDMap();

	// The editor ID of `formID` in FormEditorIDMap, or the empty text.
	[[nodiscard]] std::string_view EditorIDOf(std::uint32_t formID) noexcept;

	// The form the game's editor-ID table holds under `editorID`, or null.
	[[nodiscard]] RE::TESForm* LookupFormByEditorID(std::string_view editorID);

	// The same walk as InitFormEditorIDMap over any table (for tests and benchmarks).
	void FillEditorIDMap(EditorIDMap& map, const RE::BSTHashMap<RE::BSFixedString, RE::TESForm*>& table);
}
