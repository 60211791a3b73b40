#pragma once
// A user pattern read as libstdc++ reads ECMAScript, into an automaton of the
// same shape as the one std::regex builds: the same states, the same order of
// alternatives, the same copies for counted repetitions. Both matchers start
// from it: the deterministic automaton for the patterns a finite automaton can
// express, and the bounded backtracker for the rest.
//
// The reader is linear in the pattern and recurses only into groups, whose depth
// is capped; every counted repetition and every pattern has a state budget, and the
// reading itself a budget of work steps (the unit of the file's work budget, about what
// one closure step of the automaton's construction costs).

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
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

	// Work steps, measured against the automaton's closure steps (Release, on the machine the
	// figures were taken): the 256 byte tests of a class, a bracket asked of std::regex itself
	// (a compile and 256 matches), and what std::regex spends compiling one state and one class
	// (its bracket matcher tests all 256 bytes through the locale).
	inline constexpr std::uint64_t kClassSteps = 1024;
	inline constexpr std::uint64_t kEngineBracketSteps = 25000;
	inline constexpr std::uint64_t kJudgeStepsPerPattern = 1000;
	inline constexpr std::uint64_t kJudgeStepsPerState = 64;
	inline constexpr std::uint64_t kJudgeStepsPerClass = 10000;
	inline constexpr std::uint64_t kJudgeStepsPerChain = 2;
	inline constexpr std::uint64_t kJudgeStepsPerNesting = 4;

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
		OverWork,    // the caller's budget of work steps ran out
	};

	struct ReadResult
	{
		std::optional<Nfa> nfa;
		Refusal refusal{ Refusal::None };
		std::uint64_t work{ 0 };     // steps spent reading (on a refusal too)
		std::uint64_t classes{ 0 };  // brackets and class escapes as written: std::regex's costly part
		// std::regex links the ends of a list of alternatives through a chain of empty states, on
		// into the chains of the lists around it, and walks the chain from each end: the
		// alternatives squared, and the alternatives times the groups around them, summed.
		std::uint64_t chains{ 0 };
		std::uint64_t nesting{ 0 };
	};

	// `states` and `work` are what is left of the caller's budgets for the whole file.
	[[nodiscard]] ReadResult Read(std::string_view text, std::uint64_t states = kMaxStates,
		std::uint64_t work = std::numeric_limits<std::uint64_t>::max());

	// What std::regex is likely to spend judging what was read, in work steps.
	[[nodiscard]] std::uint64_t JudgeSteps(const ReadResult& read) noexcept;

	// The text of a refusal other than Syntax (std::regex's own for the numbers).
	[[nodiscard]] std::string RefusalText(Refusal refusal);
}
