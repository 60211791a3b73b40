#pragma once
// The patterns the configuration creates (with the error the fatal report shows), and the text
// splitter. The compiled pattern and its match are the pattern engine's (pattern/Pattern.h).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/Pattern.h"

namespace Settings
{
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
