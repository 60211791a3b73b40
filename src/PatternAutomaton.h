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

	// What a match reads of an automaton, for a caller that keeps it beside its own data: the
	// rule loop holds one per rule in a small contiguous record. Valid while the automaton lives.
	struct AutomatonView
	{
		const std::uint8_t* classOf{ nullptr };
		const std::uint32_t* table{ nullptr };
		std::uint32_t start{ 0 };  // an entry, as the table holds them, for the start state

		[[nodiscard]] bool Matches(std::string_view text) const noexcept
		{
			// An entry is the next state's row (a multiple of the row width) times two, plus
			// one when that state accepts at the end of the text.
			std::uint32_t entry = start;
			for (const char c : text) {
				entry = table[(entry >> 1) + classOf[static_cast<unsigned char>(c)]];
				if (entry >> 1 == 0)
					return false;  // the dead state
			}
			return (entry & 1) != 0;
		}
	};

	// Bit n (n < 31) set: some text of n bytes may match; bit 31: some text of 31 bytes or more.
	// A clear bit is a proof of no match, so a caller can skip the automaton on the length alone.
	inline constexpr std::uint32_t kAnyLength = 0xFFFFFFFFU;
	[[nodiscard]] constexpr std::uint32_t LengthBit(std::size_t length) noexcept
	{
		return std::uint32_t{ 1 } << (length < 31 ? length : 31);
	}

	class Automaton
	{
	public:
		// None when the automaton would exceed its state cap or `work` (closure steps,
		// decremented), or when the pattern needs more than a finite automaton.
		[[nodiscard]] static std::optional<Automaton> Build(const Nfa& nfa, std::uint64_t& work);

		[[nodiscard]] bool Matches(std::string_view text) const noexcept { return View().Matches(text); }

		[[nodiscard]] AutomatonView View() const noexcept
		{
			return { _classOf.data(), _table.data(), _startRow << 1 | _startAccepts };
		}
		// The lengths of the texts it may match (LengthBit); exact for each bit.
		[[nodiscard]] std::uint32_t Lengths() const noexcept { return _lengths; }

		[[nodiscard]] std::size_t states() const noexcept { return _states; }
		[[nodiscard]] std::size_t bytes() const noexcept { return _table.size() * sizeof(std::uint32_t); }

	private:
		std::array<std::uint8_t, 256> _classOf{};
		std::vector<std::uint32_t> _table;
		std::uint32_t _startRow{ 0 };
		std::uint32_t _startAccepts{ 0 };
		std::uint32_t _lengths{ kAnyLength };
		std::size_t _states{ 0 };
	};
}
