// The editor-ID map's container. See the header for the layout.

#include "EditorIDMap.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace Tarsivel
{
	namespace
	{
		// Below 3/4 full, linear probes stay short.
		[[nodiscard]] constexpr bool Crowded(std::size_t entries, std::size_t slots) noexcept
		{
			return entries * 4 > slots * 3;
		}

		// Editor IDs of the game are short; a prefix of one byte covers nearly all.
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
		// Fibonacci hashing: form IDs are near-sequential, the top bits of the product are not.
		return static_cast<std::size_t>((formID * 0x9E3779B97F4A7C15ULL) >> _shift);
	}

	void EditorIDMap::Rehash(std::size_t slotCount)
	{
		const auto old = std::exchange(_slots, std::vector<Slot>(slotCount, Slot{ 0, 0 }));
		_shift = 64U - static_cast<unsigned>(std::countr_zero(slotCount));
		const std::size_t mask = slotCount - 1;
		for (const auto& s : old) {
			if (!s.offset)
				continue;
			auto i = Home(s.formID);
			while (_slots[i].offset)
				i = (i + 1) & mask;
			_slots[i] = s;
		}
	}

	void EditorIDMap::Reserve(std::size_t count, std::size_t textBytes)
	{
		std::size_t slots = 16;
		while (Crowded(count, slots))
			slots *= 2;
		if (slots > _slots.size())
			Rehash(slots);
		_arena.reserve(textBytes);
	}

	bool EditorIDMap::Insert(std::uint32_t formID, std::string_view editorID)
	{
		if (_slots.empty() || Crowded(_size + 1, _slots.size()))
			Rehash(std::max<std::size_t>(16, _slots.size() * 2));
		const std::size_t mask = _slots.size() - 1;
		auto i = Home(formID);
		for (; _slots[i].offset; i = (i + 1) & mask)
			if (_slots[i].formID == formID)
				return false;

		// Offsets are 32-bit: the arena holds at most 4 GB of editor IDs.
		if (_arena.size() + editorID.size() + 10 >= std::numeric_limits<std::uint32_t>::max())
			return false;
		const auto offset = static_cast<std::uint32_t>(_arena.size());
		AppendLength(_arena, editorID.size());
		_arena.insert(_arena.end(), editorID.begin(), editorID.end());
		_slots[i] = Slot{ formID, offset + 1 };
		++_size;
		return true;
	}

	std::string_view EditorIDMap::Find(std::uint32_t formID) const noexcept
	{
		if (_slots.empty())
			return {};
		const std::size_t mask = _slots.size() - 1;
		for (auto i = Home(formID); _slots[i].offset; i = (i + 1) & mask) {
			if (_slots[i].formID != formID)
				continue;
			const char* p = _arena.data() + (_slots[i].offset - 1);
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
		return {};
	}

	bool EditorIDMap::Contains(std::uint32_t formID) const noexcept
	{
		if (_slots.empty())
			return false;
		const std::size_t mask = _slots.size() - 1;
		for (auto i = Home(formID); _slots[i].offset; i = (i + 1) & mask)
			if (_slots[i].formID == formID)
				return true;
		return false;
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
		_shift = 64;
	}
}
