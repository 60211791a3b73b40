// Patterns as the settings create them (with the error the fatal report shows), and the
// splitter. The matcher itself is Pattern.cpp's.

#include "Utils.h"

#include <regex>
#include <stdexcept>

#include <fmt/format.h>

#include "SKSE/Fatal.h"

namespace Settings
{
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
		} catch (const std::length_error& e) {
			// Only these two exception types become a result; anything else thrown while compiling
			// passes on to the caller.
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
		// The move is spelled out because a member of a local is not moved from implicitly on
		// return.
		return std::move(r.pattern);
	}

	std::vector<std::string> Split(std::string_view text, const Delimiter& delimiter)
	{
		std::vector<std::string> pieces;
		bool cut = false;
		std::size_t piece = 0;
		for (std::size_t i = 0; i < text.size();) {
			if (!delimiter.Cuts(text[i])) {
				++i;
				continue;
			}
			pieces.emplace_back(text.substr(piece, i - piece));
			cut = true;
			++i;
			// With a run delimiter such as "[\s,]+", "a, b" is cut at 1 and skips to 3, giving "a"
			// and "b". A single ":" does not skip, so "a::b" gives "a", an empty piece and "b".
			while (delimiter.run() && i < text.size() && delimiter.Cuts(text[i]))
				++i;
			piece = i;
		}
		if (!cut)
			return { std::string(text) };
		// For "a:" the last cut leaves piece at 2, the text's size, so only "a" is returned.
		if (piece < text.size())
			pieces.emplace_back(text.substr(piece));
		return pieces;
	}
}
