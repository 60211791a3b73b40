#pragma once
// A user pattern read as libstdc++ reads ECMAScript, into an automaton of the
// same shape as the one std::regex builds: the same states, the same order of
// alternatives, the same copies for counted repetitions. Both matchers start
// from it: the deterministic automaton for the patterns a finite automaton can
// express, and the bounded backtracker for the rest.
//
// The reader is linear in the pattern and recurses only into groups, whose depth
// is capped; every counted repetition and every pattern has a state budget.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Settings::pattern
{
	// Longer texts and deeper groups are refused before any compiler sees them.
	inline constexpr std::size_t kMaxLength = 4096;
	inline constexpr std::size_t kMaxDepth = 256;
	// States of one pattern, as std::regex counts them (its own limit is 100000).
	inline constexpr std::uint64_t kMaxStates = 20000;

	// The bytes one state accepts.
	struct ByteSet
	{
		std::array<std::uint64_t, 4> bits{};

		void Add(unsigned char c) noexcept { bits[c >> 6] |= std::uint64_t{ 1 } << (c & 63); }
		[[nodiscard]] bool Has(unsigned char c) const noexcept { return (bits[c >> 6] >> (c & 63)) & 1; }
		friend bool operator==(const ByteSet&, const ByteSet&) = default;
	};

	enum class Op : std::uint8_t
	{
		Match,        // one byte of `sets[arg]`, then `next`
		Alternative,  // `alt`, else `next`
		Repeat,       // `alt` is the body, `next` the way out; `lazy` tries the way out first
		GroupBegin,   // capture `arg`
		GroupEnd,
		LineBegin,
		LineEnd,
		WordBoundary,  // `negated`: not a boundary
		Lookahead,     // the body starts at `alt` and ends in its own Accept
		Backref,       // capture `arg`
		Accept,
		Dummy,  // only while building
	};

	struct State
	{
		Op op{ Op::Dummy };
		bool negated{ false };  // lazy repeat, negative look-ahead, \B
		std::uint32_t next{ 0 };
		std::uint32_t alt{ 0 };
		std::uint32_t arg{ 0 };
	};

	struct Nfa
	{
		std::vector<State> states;
		std::uint32_t start{ 0 };
		std::vector<ByteSet> sets;
		ByteSet word;  // what \b counts as a word character
		std::uint32_t groups{ 0 };
		std::uint32_t repeats{ 0 };
		bool hasBackref{ false };
		bool hasLookahead{ false };
		bool hasWordBoundary{ false };
		// Unbounded repetitions, and how deeply they nest: the shapes a backtracker takes
		// exponential time on.
		std::uint32_t unboundedRepeats{ 0 };
		std::uint32_t unboundedNesting{ 0 };
	};

	enum class Refusal : std::uint8_t
	{
		None,
		Syntax,    // std::regex will say what is wrong
		TooLong,
		TooDeep,
		TooLarge,
		BadBackref,  // a number std::regex cannot read without overflow
		BadBrace,
	};

	struct ReadResult
	{
		std::optional<Nfa> nfa;
		Refusal refusal{ Refusal::None };
	};

	// `states` is what is left of the caller's budget for the whole file.
	[[nodiscard]] ReadResult Read(std::string_view text, std::uint64_t states = kMaxStates);

	// The text of a refusal other than Syntax (std::regex's own for the numbers).
	[[nodiscard]] std::string RefusalText(Refusal refusal);
}
