// A user pattern and a text: CreateRegex, then a whole-text match. The input is the pattern up
// to the first line end (an INI value never holds one) and the text after it, cut to the length
// of a node name. A rejected pattern must end in the fatal report naming it; an accepted one
// must answer as std::regex_match does (the pattern matcher has fast paths of its own).

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

#include "FatalTrap.h"
#include "Utils.h"

namespace
{
	// Node names of the game are short; a longer text only measures the regex engine.
	constexpr std::size_t kMaxText = 64;

	// What std::regex_match says, or none when the engine gives up (which Matches takes as no).
	bool EngineMatches(const std::regex& re, std::string_view text)
	{
		try {
			return std::regex_match(text.begin(), text.end(), re);
		} catch (const std::regex_error&) {
			return false;
		}
	}

	// A run of 19 digits or more, which may not fit the engine's long.
	bool HasLongNumber(std::string_view text)
	{
		std::size_t run = 0;
		for (const char c : text) {
			run = c >= '0' && c <= '9' ? run + 1 : 0;
			if (run >= 19)
				return true;
		}
		return false;
	}

	void Compare(const Settings::Pattern& pattern, const std::regex* engine, std::string_view text)
	{
		const bool expected = engine && EngineMatches(*engine, text);
		if (pattern.Matches(text) != expected)
			fuzz::Fail(expected ? "the pattern misses a text std::regex_match accepts"
			                    : "the pattern accepts a text std::regex_match rejects",
				pattern.text() + " | " + std::string(text));
	}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string_view input(reinterpret_cast<const char*>(data), size);
	const auto cut = input.find('\n');
	const std::string_view text = input.substr(0, cut);
	const std::string_view subject =
		cut == std::string_view::npos ? std::string_view{} : input.substr(cut + 1).substr(0, kMaxText);

	Settings::Pattern pattern;
	if (const auto fatal = fuzz::Trap([&] { pattern = Settings::CreateRegex(text); })) {
		if (!fuzz::IsPatternMessage(*fatal, text))
			fuzz::Fail("a pattern ended with a message that does not name it", *fatal);
		// Only the engine rejects. Numbers too long for the engine to read without undefined
		// behaviour are refused before it sees them, so those are not handed to it here either.
		if (!HasLongNumber(text)) {
			try {
				std::regex engine(std::string(text), std::regex::ECMAScript);
				fuzz::Fail("a pattern std::regex compiles was rejected", text);
			} catch (const std::regex_error&) {
			}
		}
		return 0;
	}

	if (text.empty()) {
		// The empty user pattern matches nothing, not even the empty text.
		if (!pattern.empty() || pattern.Matches(subject) || pattern.Matches({}))
			fuzz::Fail("the empty pattern matched");
		return 0;
	}

	// From a terminated copy: the library's scanner may read one past the end. libstdc++'s
	// polynomial mode answers as its backtracking matcher does, without its exponential time.
	std::regex engine;
	try {
		engine.assign(std::string(text), std::regex::ECMAScript | std::regex_constants::__polynomial);
	} catch (const std::regex_error& e) {
		if (e.code() != std::regex_constants::error_complexity)
			fuzz::Fail("CreateRegex accepted a pattern std::regex rejects", e.what());
		// Polynomial mode refuses back-references, and so the pattern matcher leaves them to
		// libstdc++'s backtracking matcher, which has no bound on its work (MSVC's has one):
		// (a)\1b******* against aab******* takes 0.7 s, each further '*' some 18 times more.
		// Compiled and checked above, but not matched here.
		return 0;
	}
	Compare(pattern, &engine, subject);
	Compare(pattern, &engine, {});
	Compare(pattern, &engine, text.substr(0, kMaxText));
	Compare(pattern, &engine, "NPC Head [Head]");
	return 0;
}
