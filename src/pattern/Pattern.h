#pragma once
// The patterns users write in the INI file, compiled.
//
// A pattern is ECMAScript, case-sensitive, and only ever used as a whole-text
// match, answered exactly as std::regex_match answers. It runs on every hit for
// every rule, so it is compiled at load into a deterministic automaton: one table
// step per byte, no allocation. Patterns no finite automaton expresses
// (back-references, look-aheads) go to a backtracking matcher with a step budget,
// so that no hit waits on a pattern; a match that runs out of steps counts as no
// match and is logged once. std::regex still validates every pattern, so its
// error texts are the ones users see.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Settings
{
	namespace pattern
	{
		class Automaton;
		class Backtracker;
	}

	class Pattern
	{
	public:
		// The empty pattern: matches no text at all.
		Pattern() = default;

		// Compiles `text` as std::regex would (so "" matches only the empty text);
		// std::regex_error on an invalid pattern, std::length_error on one refused as too
		// long, too deep or too large.
		[[nodiscard]] static Pattern Compile(std::string_view text);

		// Whole-text match.
		[[nodiscard]] bool Matches(std::string_view text) const noexcept;

		[[nodiscard]] bool empty() const noexcept { return !_compiled; }
		[[nodiscard]] const std::string& text() const noexcept;
		// True when the deterministic automaton answers (for tests and benchmarks).
		[[nodiscard]] bool fast() const noexcept { return _automaton != nullptr; }
		// The automaton that answers, or null; it lives as long as any copy of the pattern.
		[[nodiscard]] const pattern::Automaton* automaton() const noexcept { return _automaton; }
		// True when the bounded backtracker answers.
		[[nodiscard]] bool bounded() const noexcept { return _compiled && !_automaton; }

		// Where the pattern was written ("[Location10] Regexp, line 12"), named by the one
		// warning a match that runs out of steps gives. Set at load, before any match.
		void SetOwner(std::string owner);

		// A back-tracked pattern whose shape can run out of steps (nested or many unbounded
		// repetitions): why, or none.
		[[nodiscard]] std::optional<std::string> Risk() const;

		// The matcher and what its warning names; defined by the matcher's source (Pattern.cpp,
		// or the benchmarks' std::regex baseline in its place).
		struct Compiled;

	private:
		[[nodiscard]] bool Backtrack(std::string_view text) const noexcept;

		std::shared_ptr<Compiled> _compiled;          // immutable once loaded, so copies share it
		const pattern::Automaton* _automaton{ nullptr };  // inside `_compiled`
	};

	// What one file's patterns may build together: states as std::regex counts them and bytes
	// of automaton tables (past these, automata give way to the backtracker), and work in steps,
	// of which the automata may take a part. A step is about what one closure step of an
	// automaton's construction costs (1 to 3 ns here, in Release, whatever the patterns' shape),
	// so the whole budget is at most about 1.5 s of a load and the automata's part about a
	// quarter of a second. Past the automata's part a pattern goes to the backtracker; past the
	// whole, or past the states, it is refused, with a message that names the file's budget.
	struct PatternBudgets
	{
		std::uint64_t states{ 1'000'000 };
		std::uint64_t automatonBytes{ std::uint64_t{ 128 } << 20 };
		std::uint64_t work{ 500'000'000 };
		std::uint64_t automatonWork{ 100'000'000 };
	};

	// While one lives, the patterns compiled share one file's budgets (each load of a file holds
	// one of the defaults), so that no file's patterns can make its load slow; outside, only
	// each pattern's own caps hold. A scope made inside another shares the outer one's budgets.
	class PatternBudgetScope
	{
	public:
		explicit PatternBudgetScope(const PatternBudgets& budgets = {}) noexcept;
		~PatternBudgetScope();
		PatternBudgetScope(const PatternBudgetScope&) = delete;
		PatternBudgetScope& operator=(const PatternBudgetScope&) = delete;
	};
}
