// Patterns and the splitter. The fast shapes are recognised by a small scanner
// that accepts only a subset of ECMAScript whose meaning is beyond doubt; every
// other text goes to std::regex, which also produces the compile errors.

#include "Utils.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "SKSE/Fatal.h"

namespace Settings
{
	namespace
	{
		// Characters with a meaning of their own outside a bracket expression.
		constexpr std::string_view kSyntaxChars = "^$\\.*+?()[]{}|";

		[[nodiscard]] bool IsSyntaxChar(char c) noexcept { return c != '\0' && kSyntaxChars.find(c) != std::string_view::npos; }

		// "\c" that ECMAScript reads as the plain character c.
		[[nodiscard]] bool IsIdentityEscape(char c) noexcept { return IsSyntaxChar(c) || c == '/' || c == '-'; }

		// "." matches every character but the line terminators.
		[[nodiscard]] bool AnyRun(std::string_view text) noexcept
		{
			return text.find_first_of("\n\r") == std::string_view::npos;
		}
	}

	Pattern Pattern::Compile(std::string_view text)
	{
		Pattern p;
		p._text.assign(text);
		p._kind = Kind::Branches;
		if (text.empty()) {
			p._branches.push_back(Branch{});  // "" as a regex: only the empty text
			return p;
		}

		// Branches: ".*"* literal ".*"*, separated by '|'.
		bool ok = true;
		std::size_t i = 0;
		while (ok) {
			Branch b;
			b.offset = static_cast<std::uint32_t>(p._literals.size());
			while (i + 1 < text.size() && text[i] == '.' && text[i + 1] == '*') {
				b.leadingAny = true;
				i += 2;
			}
			while (i < text.size() && text[i] != '|') {
				const char c = text[i];
				if (c == '.' && i + 1 < text.size() && text[i + 1] == '*') {
					// Only a trailing run of ".*" is allowed.
					std::size_t j = i;
					while (j + 1 < text.size() && text[j] == '.' && text[j + 1] == '*')
						j += 2;
					if (j < text.size() && text[j] != '|') {
						ok = false;
						break;
					}
					b.trailingAny = true;
					i = j;
					break;
				}
				if (c == '\\') {
					if (i + 1 >= text.size() || !IsIdentityEscape(text[i + 1])) {
						ok = false;
						break;
					}
					p._literals.push_back(text[i + 1]);
					i += 2;
					continue;
				}
				if (c == '\0' || IsSyntaxChar(c)) {
					ok = false;
					break;
				}
				p._literals.push_back(c);
				++i;
			}
			if (!ok)
				break;
			b.size = static_cast<std::uint32_t>(p._literals.size() - b.offset);
			// An empty alternative without ".*" is left to the engine.
			if (b.size == 0 && !b.leadingAny && !b.trailingAny) {
				ok = false;
				break;
			}
			p._branches.push_back(b);
			if (i >= text.size())
				break;
			++i;  // the '|'
			if (i >= text.size()) {
				ok = false;  // a trailing '|'
				break;
			}
		}

		if (ok)
			return p;
		p._literals.clear();
		p._branches.clear();
		p._regex = std::make_shared<const std::regex>(text.begin(), text.end(), std::regex::ECMAScript);
		p._kind = Kind::Regex;
		return p;
	}

	bool Pattern::MatchesBranch(const Branch& b, std::string_view text) const noexcept
	{
		const std::string_view lit(_literals.data() + b.offset, b.size);
		if (!b.leadingAny && !b.trailingAny)
			return text == lit;
		if (text.size() < lit.size())
			return false;
		if (!b.leadingAny)
			return text.substr(0, lit.size()) == lit && AnyRun(text.substr(lit.size()));
		if (!b.trailingAny)
			return text.substr(text.size() - lit.size()) == lit && AnyRun(text.substr(0, text.size() - lit.size()));

		// ".*lit.*": some occurrence must cover every line terminator of the text.
		const auto first = text.find_first_of("\n\r");
		if (first == std::string_view::npos)
			return text.find(lit) != std::string_view::npos;
		const auto last = text.find_last_of("\n\r");
		for (auto at = text.find(lit); at != std::string_view::npos && at <= first; at = text.find(lit, at + 1))
			if (at + lit.size() > last)
				return true;
		return false;
	}

	bool Pattern::Matches(std::string_view text) const noexcept
	{
		switch (_kind) {
		case Kind::Empty:
			return false;
		case Kind::Branches:
			return std::any_of(_branches.begin(), _branches.end(),
				[&](const Branch& b) { return MatchesBranch(b, text); });
		case Kind::Regex:
			try {
				return std::regex_match(text.begin(), text.end(), *_regex);
			} catch (...) {
				// The engine's own limits (complexity, stack): no match.
				return false;
			}
		}
		return false;
	}

	std::string PatternErrorMessage(const PatternError& error)
	{
		return fmt::format("Regular expression error: {} is not vaild.\n{}", error.pattern, error.description);
	}

	PatternResult TryCompilePattern(std::string_view text)
	{
		PatternResult r;
		try {
			r.pattern = Pattern::Compile(text);
		} catch (const std::regex_error& e) {
			r.error = PatternError{ std::string(text), e.what() };
		}
		return r;
	}

	PatternResult TryCreateRegex(std::string_view text)
	{
		if (text.empty())
			return {};
		return TryCompilePattern(text);
	}

	Pattern CreateRegex(std::string_view text)
	{
		auto r = TryCreateRegex(text);
		if (r.error)
			SKSE::stl::report_and_fail(PatternErrorMessage(*r.error));
		return std::move(r.pattern);
	}

	std::vector<std::string> Split(std::string_view text, const std::regex& delimiter)
	{
		std::vector<std::string> pieces;
		const char* rest = text.data();
		const char* const end = text.data() + text.size();
		bool matched = false;
		for (std::cregex_iterator it(text.data(), end, delimiter), last; it != last; ++it) {
			matched = true;
			const auto& m = *it;
			pieces.emplace_back(rest, m[0].first);
			rest = m[0].second;
		}
		if (!matched)
			return { std::string(text) };
		if (rest != end)
			pieces.emplace_back(rest, end);
		return pieces;
	}

	std::vector<std::string> Split(std::string_view text, std::string_view delimiter)
	{
		return Split(text, std::regex(delimiter.begin(), delimiter.end(), std::regex::ECMAScript));
	}
}
