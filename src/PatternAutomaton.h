#pragma once
// The deterministic automaton of a pattern without back-references or
// look-aheads: built once at load by subset construction over the pattern's
// states, it answers a whole-text match in one table step per byte and
// allocates nothing.
//
// Anchors and word boundaries are decided during construction: a state knows
// whether it is at the start and whether the byte before was a word character,
// and each transition knows the byte after.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "PatternNfa.h"

namespace Settings::pattern
{
	// States of one automaton; a larger one is left to the backtracker.
	inline constexpr std::size_t kMaxAutomatonStates = 4096;

	class Automaton
	{
	public:
		// None when the automaton would exceed its state cap or `work` (closure steps,
		// decremented), or when the pattern needs more than a finite automaton.
		[[nodiscard]] static std::optional<Automaton> Build(const Nfa& nfa, std::uint64_t& work);

		[[nodiscard]] bool Matches(std::string_view text) const noexcept
		{
			// An entry is the next state's row (a multiple of the row width) times two, plus
			// one when that state accepts at the end of the text.
			std::uint32_t row = _startRow;
			std::uint32_t accepts = _startAccepts;
			const auto* table = _table.data();
			for (const char c : text) {
				const auto entry = table[row + _classOf[static_cast<unsigned char>(c)]];
				row = entry >> 1;
				if (row == 0)
					return false;  // the dead state
				accepts = entry & 1;
			}
			return accepts != 0;
		}

		[[nodiscard]] std::size_t states() const noexcept { return _states; }
		[[nodiscard]] std::size_t bytes() const noexcept { return _table.size() * sizeof(std::uint32_t); }

	private:
		std::array<std::uint8_t, 256> _classOf{};
		std::vector<std::uint32_t> _table;
		std::uint32_t _startRow{ 0 };
		std::uint32_t _startAccepts{ 0 };
		std::size_t _states{ 0 };
	};
}
