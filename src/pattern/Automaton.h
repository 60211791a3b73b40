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
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "Nfa.h"

namespace Settings::pattern
{
	// States of one automaton; a larger one is left to the backtracker.
	inline constexpr std::size_t kMaxAutomatonStates = 4096;

	// Bit n (n < 31) set: some text of n bytes may match; bit 31: some text of 31 bytes or more.
	// A clear bit is a proof of no match, so a caller can skip the automaton on the length alone.
	inline constexpr std::uint32_t kAnyLength = 0xFFFFFFFFU;
	[[nodiscard]] constexpr std::uint32_t LengthBit(std::size_t length) noexcept
	{
		return std::uint32_t{ 1 } << (length < 31 ? length : 31);
	}

	// The longest literal prefix taken out of the table walk.
	inline constexpr std::size_t kMaxPrefix = 32;

	class Automaton
	{
	public:
		// None when the automaton would exceed its state cap or `work` (closure steps,
		// decremented), or when the pattern needs more than a finite automaton.
		[[nodiscard]] static std::optional<Automaton> Build(const Nfa& nfa, std::uint64_t& work);

		[[nodiscard]] bool Matches(std::string_view text) const noexcept
		{
			// The bytes every match begins with are compared directly: the compares do not
			// wait on one another, where each table step waits on the one before.
			const std::size_t prefix = _prefixLength;
			if (text.size() < prefix)
				return false;
			std::size_t i = 0;
			for (; i + 8 <= prefix; i += 8) {
				std::uint64_t a = 0;
				std::uint64_t b = 0;
				std::memcpy(&a, text.data() + i, 8);
				std::memcpy(&b, _prefix.data() + i, 8);
				if (a != b)
					return false;
			}
			for (; i < prefix; ++i)
				if (text[i] != _prefix[i])
					return false;
			// An entry is the next state's row (a multiple of the row width) times two, plus
			// one when that state accepts at the end of the text.
			const auto* table = _table.data();
			std::uint32_t entry = _afterPrefix;
			for (i = prefix; i < text.size(); ++i) {
				entry = table[(entry >> 1) + _classOf[static_cast<unsigned char>(text[i])]];
				if (entry >> 1 == 0)
					return false;  // the dead state
			}
			return (entry & 1) != 0;
		}

		// The lengths of the texts it may match (LengthBit); exact for each bit.
		[[nodiscard]] std::uint32_t Lengths() const noexcept { return _lengths; }

		[[nodiscard]] std::size_t states() const noexcept { return _states; }
		[[nodiscard]] std::size_t bytes() const noexcept { return _table.size() * sizeof(std::uint32_t); }

	private:
		// What every match reads first shares the object's first cache line.
		std::vector<std::uint32_t> _table;
		std::uint32_t _prefixLength{ 0 };
		std::uint32_t _afterPrefix{ 0 };  // the entry of the state after the prefix
		std::array<char, kMaxPrefix> _prefix{};
		std::array<std::uint8_t, 256> _classOf{};
		std::uint32_t _lengths{ kAnyLength };
		std::size_t _states{ 0 };
	};
}
