#pragma once
// The patterns users write in the INI file, and the text splitter.
//
// A pattern is ECMAScript, case-sensitive, and only ever used as a whole-text
// match. It runs on every hit for every rule, so the common shapes (plain
// literals, "lit.*", ".*lit", ".*lit.*" and alternations of them) are matched
// without the regex engine and without allocating; anything else falls back to
// std::regex, compiled once. The fast shapes give exactly std::regex_match's
// answer ("." excludes '\n' and '\r').

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace Settings
{
	class Pattern
	{
	public:
		// The empty pattern: matches no text at all.
		Pattern() = default;

		// Compiles `text` as std::regex would (so "" matches only the empty text);
		// std::regex_error on an invalid pattern.
		[[nodiscard]] static Pattern Compile(std::string_view text);

		// Whole-text match.
		[[nodiscard]] bool Matches(std::string_view text) const noexcept;

		[[nodiscard]] bool empty() const noexcept { return _kind == Kind::Empty; }
		[[nodiscard]] const std::string& text() const noexcept { return _text; }
		// True when matching bypasses std::regex (for tests and benchmarks).
		[[nodiscard]] bool fast() const noexcept { return _kind == Kind::Branches; }

	private:
		enum class Kind : std::uint8_t
		{
			Empty,
			Branches,
			Regex,
		};
		// One alternative: optional ".*", literal, optional ".*". The literal is a
		// slice of `_literals`.
		struct Branch
		{
			std::uint32_t offset{ 0 };
			std::uint32_t size{ 0 };
			bool leadingAny{ false };
			bool trailingAny{ false };
		};

		[[nodiscard]] bool MatchesBranch(const Branch& b, std::string_view text) const noexcept;
		void IndexLengths() noexcept;

		// Bit n: some branch can match a text of length n; texts this long or longer use
		// `_longTexts` instead.
		static constexpr std::size_t kIndexedLengths = 64;

		Kind _kind{ Kind::Empty };
		std::string _text;
		std::string _literals;
		std::vector<Branch> _branches;
		std::uint64_t _shortLengths{ ~std::uint64_t{ 0 } };
		bool _longTexts{ true };
		std::shared_ptr<const std::regex> _regex;  // immutable once built, so copies share it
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

	// Cuts `text` at every match of `delimiter` (ECMAScript). The piece before the
	// first match is kept even when empty; the piece after the last only when not.
	[[nodiscard]] std::vector<std::string> Split(std::string_view text, const std::regex& delimiter);
	[[nodiscard]] std::vector<std::string> Split(std::string_view text, std::string_view delimiter);
}
