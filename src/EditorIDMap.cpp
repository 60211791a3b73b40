// The editor-ID map's container. See the header for the layout.
//
// Robin Hood probing keeps every entry close to its home slot, so the table can
// be 80% full and a miss still stops early: it ends at the first slot whose
// entry is nearer its own home than the sought ID would be.

#include "EditorIDMap.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Tarsivel
{
	namespace
	{
		constexpr std::uint32_t kLengthBits = 5;
		constexpr std::uint32_t kLongText = (1U << kLengthBits) - 1;  // the length is in the arena
		// Offsets are stored halved in the 27 bits above the length code.
		constexpr std::size_t kArenaLimit = std::size_t{ 1 } << (32 - kLengthBits + 1);

		// Slots for `entries` at 80% load at most.
		[[nodiscard]] constexpr std::size_t SlotsFor(std::size_t entries) noexcept
		{
			return std::max<std::size_t>(16, entries + entries / 4 + 1);
		}
		[[nodiscard]] constexpr bool Crowded(std::size_t entries, std::size_t slots) noexcept
		{
			return entries * 100 > slots * 85;
		}

		void AppendLength(std::vector<char>& arena, std::size_t length)
		{
			do {
				auto byte = static_cast<std::uint8_t>(length & 0x7F);
				length >>= 7;
				if (length)
					byte |= 0x80;
				arena.push_back(static_cast<char>(byte));
			} while (length);
		}
	}

	std::size_t EditorIDMap::Home(std::uint32_t formID) const noexcept
	{
		// Form IDs are near-sequential; the top half of a Fibonacci product is not,
		// and the multiply-shift maps it onto any slot count.
		const auto mixed = (formID * 0x9E3779B97F4A7C15ULL) >> 32;
		return static_cast<std::size_t>((mixed * _slots.size()) >> 32);
	}

	std::size_t EditorIDMap::Distance(const Slot& slot, std::size_t at) const noexcept
	{
		const auto home = Home(slot.formID);
		return at >= home ? at - home : at + _slots.size() - home;
	}

	void EditorIDMap::Place(Slot slot, std::size_t i, std::size_t d)
	{
		const auto count = _slots.size();
		for (;; ++d) {
			auto& here = _slots[i];
			if (!here.packed) {
				here = slot;
				return;
			}
			const auto theirs = Distance(here, i);
			if (theirs < d) {
				std::swap(here, slot);
				d = theirs;
			}
			if (++i == count)
				i = 0;
		}
	}

	void EditorIDMap::Rehash(std::size_t slotCount)
	{
		const auto old = std::exchange(_slots, std::vector<Slot>(slotCount, Slot{ 0, 0 }));
		for (const auto& s : old)
			if (s.packed)
				Place(s, Home(s.formID), 0);
	}

	void EditorIDMap::Reserve(std::size_t count, std::size_t textBytes)
	{
		const auto slots = SlotsFor(count);
		if (slots > _slots.size())
			Rehash(slots);
		_arena.reserve(textBytes);
	}

	const EditorIDMap::Slot* EditorIDMap::Locate(std::uint32_t formID) const noexcept
	{
		const auto count = _slots.size();
		if (!count)
			return nullptr;
		auto i = Home(formID);
		for (std::size_t d = 0;; ++d) {
			const auto& here = _slots[i];
			if (!here.packed)
				return nullptr;
			if (here.formID == formID)
				return &here;
			if (Distance(here, i) < d)
				return nullptr;  // it would have been placed before this entry
			if (++i == count)
				i = 0;
		}
	}

	bool EditorIDMap::Insert(std::uint32_t formID, std::string_view editorID)
	{
		const auto offset = _arena.size() + (_arena.size() & 1);  // texts start at even offsets
		const bool inArena = editorID.size() >= kLongText;
		if (offset + editorID.size() + 10 >= kArenaLimit)
			return false;
		if (_slots.empty() || Crowded(_size + 1, _slots.size()))
			Rehash(std::max(SlotsFor(_size + 1), _slots.size() * 2));

		const auto code = inArena ? kLongText : static_cast<std::uint32_t>(editorID.size());
		Slot slot{ formID, (static_cast<std::uint32_t>(offset / 2 + 1) << kLengthBits) | code };
		// One probe finds a held ID or the place for a new one: a held ID sits no
		// farther than the first entry that is nearer its own home.
		const auto count = _slots.size();
		auto i = Home(formID);
		std::size_t d = 0;
		for (;; ++d) {
			auto& here = _slots[i];
			if (!here.packed || Distance(here, i) < d)
				break;
			if (here.formID == formID)
				return false;
			if (++i == count)
				i = 0;
		}

		_arena.resize(offset);
		if (inArena)
			AppendLength(_arena, editorID.size());
		_arena.insert(_arena.end(), editorID.begin(), editorID.end());
		++_size;
		Place(slot, i, d);
		return true;
	}

	std::string_view EditorIDMap::Find(std::uint32_t formID) const noexcept
	{
		const auto* slot = Locate(formID);
		if (!slot)
			return {};
		const auto code = slot->packed & kLongText;
		const char* p = _arena.data() + (static_cast<std::size_t>(slot->packed >> kLengthBits) - 1) * 2;
		if (code != kLongText)
			return { p, code };
		std::size_t length = 0;
		unsigned shift = 0;
		std::uint8_t byte = 0;
		do {
			byte = static_cast<std::uint8_t>(*p++);
			length |= static_cast<std::size_t>(byte & 0x7F) << shift;
			shift += 7;
		} while (byte & 0x80);
		return { p, length };
	}

	bool EditorIDMap::Contains(std::uint32_t formID) const noexcept
	{
		return Locate(formID) != nullptr;
	}

	void EditorIDMap::Prefetch(std::uint32_t formID) const noexcept
	{
#if defined(__GNUC__) || defined(__clang__)
		if (!_slots.empty())
			__builtin_prefetch(&_slots[Home(formID)]);
#else
		(void)formID;
#endif
	}

	std::size_t EditorIDMap::MemoryBytes() const noexcept
	{
		return _slots.capacity() * sizeof(Slot) + _arena.capacity();
	}

	void EditorIDMap::Clear() noexcept
	{
		std::vector<Slot>().swap(_slots);
		std::vector<char>().swap(_arena);
		_size = 0;
	}
}
