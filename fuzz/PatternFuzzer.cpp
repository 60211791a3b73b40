// A user pattern and a text: CreateRegex, then a whole-text match. The input is the pattern up
// to the first line end (an INI value never holds one) and the text after it, cut to the length
// of a node name. A rejected pattern must end in the fatal report naming it, with std::regex's
// own description unless it was refused as too long, too deep, too large or for a number
// std::regex cannot read; an accepted one must answer as std::regex_match does: the automaton
// always, the backtracker wherever it finished within its step budget.

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

#include "FatalTrap.h"
#include "pattern/Automaton.h"
#include "pattern/Backtracker.h"
#include "pattern/Nfa.h"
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

	// Refused before std::regex sees it: the caps, the budgets and the numbers std::regex
	// would read with overflow.
	bool IsRefusal(std::string_view message)
	{
		using namespace Settings::pattern;
		for (const auto r : { Refusal::TooLong, Refusal::TooDeep, Refusal::TooLarge, Refusal::BadBackref, Refusal::BadBrace }) {
			const auto text = RefusalText(r);
			if (message.size() >= text.size() && message.substr(message.size() - text.size()) == text)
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
		// The rule loop skips an automaton on the length mask alone: it must never hide a match.
		const auto* automaton = pattern.automaton();
		if (expected && automaton && (automaton->Lengths() & Settings::pattern::LengthBit(text.size())) == 0)
			fuzz::Fail("the length mask rules out a text the pattern matches", pattern.text() + " | " + std::string(text));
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
		if (!IsRefusal(*fatal)) {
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

	const std::string owned(text);
	const char* const subjects[] = { nullptr, "", "NPC Head [Head]" };
	if (pattern.fast()) {
		// From a terminated copy: the library's scanner may read one past the end. libstdc++'s
		// polynomial mode answers as its backtracking matcher does, without its exponential time.
		std::regex engine;
		try {
			engine.assign(owned, std::regex::ECMAScript | std::regex_constants::__polynomial);
		} catch (const std::regex_error& e) {
			fuzz::Fail("the automaton took a pattern polynomial std::regex refuses", e.what());
		}
		Compare(pattern, &engine, subject);
		for (const char* extra : subjects)
			Compare(pattern, &engine, extra ? std::string_view(extra) : text.substr(0, kMaxText));
		return 0;
	}

	// The backtracker walks the states as libstdc++'s depth-first matcher does, so where it
	// finished within its budget std::regex finishes within about as many steps; only there
	// is std::regex run.
	const auto read = Settings::pattern::Read(text);
	const auto backtracker = Settings::pattern::Backtracker::Build(*read.nfa);
	if (!backtracker)
		fuzz::Fail("an accepted pattern has no matcher", text);
	const std::regex engine(owned, std::regex::ECMAScript);
	const auto check = [&](std::string_view t) {
		const auto outcome = backtracker->Run(t);
		if (outcome == Settings::pattern::Outcome::Exhausted) {
			if (pattern.Matches(t))
				fuzz::Fail("an exhausted match counted as a match", owned + " | " + std::string(t));
			return;
		}
		if (pattern.Matches(t) != (outcome == Settings::pattern::Outcome::Match))
			fuzz::Fail("Pattern::Matches and the backtracker disagree", owned + " | " + std::string(t));
		Compare(pattern, &engine, t);
	};
	check(subject);
	for (const char* extra : subjects)
		check(extra ? std::string_view(extra) : text.substr(0, kMaxText));
	return 0;
}
