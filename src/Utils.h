#pragma once
// The patterns users write in the INI file, and the text splitter.
//
// A pattern is ECMAScript, case-sensitive, and only ever used as a whole-text
// match, answered exactly as std::regex_match answers. It runs on every hit for
// every rule, so it is compiled at load into a deterministic automaton: one table
// step per byte, no allocation. Patterns no finite automaton expresses
// (back-references, look-aheads) go to a backtracking matcher with a step budget,
// so that no hit waits on a pattern; a match that runs out of steps counts as no
// match and is logged once. std::regex still validates every pattern, so its
// error texts are the ones users see.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

		struct Compiled;  // the matcher and what its warning names; Utils.cpp's own

	private:
		[[nodiscard]] bool Backtrack(std::string_view text) const noexcept;

		std::shared_ptr<Compiled> _compiled;          // immutable once loaded, so copies share it
		const pattern::Automaton* _automaton{ nullptr };  // inside `_compiled`
	};

	// A pattern the compiler rejected: the text and the compiler's own description.
	struct PatternError
	{
		std::string pattern;
		std::string description;
	};

	// "Regular expression error: {} is not vaild.\n{}"
	[[nodiscard]] std::string PatternErrorMessage(const PatternError& error);

	// A compiled pattern, or why the compiler rejected it.
	struct PatternResult
	{
		Pattern pattern;
		std::optional<PatternError> error;
	};
	// Compiles `text` directly (as the node patterns of [Settings] are).
	[[nodiscard]] PatternResult TryCompilePattern(std::string_view text);
	// A user pattern: the empty text gives the empty pattern, which matches nothing.
	[[nodiscard]] PatternResult TryCreateRegex(std::string_view text);

	// Compiles a user pattern; an invalid one ends the game through the fatal report.
	[[nodiscard]] Pattern CreateRegex(std::string_view text);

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

	// What ECMAScript's \s is in the C locale.
	inline constexpr std::string_view kBlanks = " \t\n\v\f\r";

	// A delimiter pattern of the two forms the configuration splits at: a run of a bracketed
	// class of characters ("[\s,]+", where \s is kBlanks and "\x" is x) or one character
	// (":", "\+"). Read when the program is compiled: any other pattern does not compile.
	class Delimiter
	{
	public:
		consteval Delimiter(const char* pattern) : _pattern(pattern)
		{
			const std::string_view p(pattern);
			const auto special = [](char c) { return std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos; };
			const auto alphanumeric = [](char c) {
				return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
			};
			if (p.size() >= 4 && p.front() == '[' && p.substr(p.size() - 2) == "]+") {
				_run = true;
				// The class's body, p[1] to p[size - 3].
				for (std::size_t i = 1; i + 2 < p.size(); ++i) {
					if (p[i] == '^' || p[i] == '-' || p[i] == '[' || p[i] == ']')
						throw "a delimiter class holds single characters only";
					if (p[i] != '\\') {
						Add(p[i]);
						continue;
					}
					if (i + 3 >= p.size())
						throw "a delimiter class ends in a lone backslash";
					const char escaped = p[++i];
					if (escaped == 's') {
						for (const char c : kBlanks)
							Add(c);
					} else if (alphanumeric(escaped)) {
						throw "a delimiter class knows no escape but \\s";
					} else {
						Add(escaped);
					}
				}
			} else if (p.size() == 1 && !special(p[0])) {
				Add(p[0]);
			} else if (p.size() == 2 && p[0] == '\\' && !alphanumeric(p[1])) {
				Add(p[1]);
			} else {
				throw "not a delimiter of the forms Split reads";
			}
		}

		[[nodiscard]] constexpr bool Cuts(char c) const noexcept
		{
			return std::string_view(_chars.data(), _count).find(c) != std::string_view::npos;
		}
		// Consecutive delimiter characters are one cut.
		[[nodiscard]] constexpr bool run() const noexcept { return _run; }
		[[nodiscard]] constexpr const char* pattern() const noexcept { return _pattern; }

	private:
		consteval void Add(char c)
		{
			if (_count == _chars.size())
				throw "too many delimiter characters";
			_chars[_count++] = c;
		}

		const char* _pattern;
		std::array<char, 16> _chars{};
		std::size_t _count{ 0 };
		bool _run{ false };
	};

	// Cuts `text` at every match of `delimiter`. The piece before the first match is kept even
	// when empty, the piece after the last only when not; a text without a match is its own
	// only piece, and the empty text gives one empty piece. A plain scan: the result
	// std::regex gave, in linear time and without recursion.
	[[nodiscard]] std::vector<std::string> Split(std::string_view text, const Delimiter& delimiter);
}
