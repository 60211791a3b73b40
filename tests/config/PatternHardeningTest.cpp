// Inputs that once crashed, hung or overflowed the stack in the splitters, the
// pattern reader and the matcher, each with its defined outcome. Grouped by the
// mechanism they broke; the big ones are generated here. Run under ASan and UBSan
// too (the asan preset): no signal, no exception, no hang.
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Helpers.h"
#include "Utils.h"

namespace
{
	using config_test::Current;
	using config_test::ParseAll;

	std::string Times(std::string_view piece, std::size_t n)
	{
		std::string out;
		out.reserve(piece.size() * n);
		for (std::size_t i = 0; i < n; ++i)
			out += piece;
		return out;
	}

	std::string Rule(std::string_view key, std::string_view value)
	{
		return Current("[Location1]\nRegexp = .*\n" + std::string(key) + " = " + std::string(value) + "\n");
	}

	struct HostileInput
	{
		const char* mechanism;
		const char* input;
		std::function<std::string()> ini;
		const char* error;  // a part of the first error's message; empty: no error
		std::function<void()> outcome;  // what the rules hold afterwards
		// The file's budgets, when smaller ones show their mechanism at less cost (the real ones
		// are measured in the benchmarks: BM_LoadWorstPatterns).
		std::optional<Settings::PatternBudgets> budgets{};
	};

	// `rules` sections of one Regexp each, from Location1.
	std::string Rules(std::size_t rules, std::string_view pattern)
	{
		std::string body;
		for (std::size_t i = 1; i <= rules; ++i)
			body += "[Location" + std::to_string(i) + "]\nRegexp = " + std::string(pattern) + "\n";
		return body;
	}

	// Whether the first `count` rules' patterns are automata up to some rule and backtracked
	// from there on.
	void ExpectAutomataThenBacktracked(std::size_t count)
	{
		ASSERT_GE(Settings::LocationRules.size(), count);
		const std::vector<Settings::LocationRule> rules(Settings::LocationRules.begin(),
			Settings::LocationRules.begin() + static_cast<std::ptrdiff_t>(count));
		EXPECT_TRUE(rules.front().Regexp.fast()) << "the budget held the first automaton";
		EXPECT_TRUE(rules.back().Regexp.bounded()) << "the budget ran out";
		const auto first = std::find_if(rules.begin(), rules.end(), [](const auto& r) { return r.Regexp.bounded(); });
		EXPECT_TRUE(std::all_of(first, rules.end(), [](const auto& r) { return r.Regexp.bounded(); }))
			<< "once the budget ran out no automaton was built";
	}

	// Smaller budgets than the file's, of work or of states.
	const Settings::PatternBudgets kSmallWork{ .work = 20'000'000, .automatonWork = 1'000'000 };
	const Settings::PatternBudgets kTinyWork{ .work = 5'000'000, .automatonWork = 1'000'000 };
	const Settings::PatternBudgets kFewStates{ .states = 100'000 };

	const char* const kTooLong = "The pattern is longer than 4096 characters.";
	const char* const kTooDeep = "nests groups or repetitions too deeply";
	const char* const kTooLarge = "The pattern is too large";

	TEST(HostileInputs, GiveTheirDefinedOutcome)
	{
		const HostileInput cases[] = {
			// The splitters used to recurse once per character inside std::regex.
			{ "splitter", "Effect=5 %x40000 S", [] { return Rule("Effect", std::string{ "5" }.append(Times("%", 40000)) + "S"); }, "",
				[] {
					ASSERT_EQ(Settings::LocationRules.front().effects.size(), 1u);
					EXPECT_EQ(Settings::LocationRules.front().effects[0].name, "S");
					EXPECT_EQ(Settings::LocationRules.front().effects[0].chance, 5);
				} },
			{ "splitter", "KeywordInclude=A:x ,x40000 A:y",
				[] { return Rule("KeywordInclude", "A:x" + Times(",", 40000) + "A:y"); }, "",
				[] { EXPECT_EQ(Settings::LocationRules.front().target.KeywordInclude.front().filters.size(), 2u); } },
			{ "section names", "[Location 1x40000]",
				[] { return Current("[Location" + Times("1", 40000) + "]\nRegexp = .*\n"); }, "",
				[] { EXPECT_EQ(Settings::LocationRules.size(), 1u); } },
			// std::regex's compiler recursed once per term, the old shape reader once per '('.
			{ "length cap", "Regexp=\\d ax90000", [] { return Rule("RaceInclude", "\\d" + Times("a", 90000)); }, kTooLong,
				nullptr },
			{ "length cap", "(x24000 a )x24000",
				[] { return Rule("RaceInclude", Times("(", 24000) + "a" + Times(")", 24000)); }, kTooLong, nullptr },
			{ "length cap", "a plain 400 KB literal", [] { return Rule("RaceInclude", Times("a", 400'000)); }, kTooLong,
				nullptr },
			{ "depth cap", "(x300 a )x300", [] { return Rule("RaceInclude", Times("(", 300) + "a" + Times(")", 300)); },
				kTooDeep, nullptr },
			{ "depth cap", "a then *x2000", [] { return Rule("RaceInclude", std::string{ "a" }.append(Times("*", 2000))); }, kTooDeep, nullptr },
			// Quadratic in the old shape reader; linear now, and still an automaton.
			{ "linear reader", "[ab]x6 ax4000", [] { return Rule("RaceInclude", Times("[ab]", 6) + Times("a", 4000)); }, "",
				[] {
					const auto& p = Settings::LocationRules.front().target.RaceInclude.front();
					EXPECT_TRUE(p.fast());
					EXPECT_TRUE(p.Matches("ab" + Times("a", 4004)));
				} },
			// Each counted repetition compiled ~100 K states and nothing bounded the total.
			{ "state budget", "RaceInclude=\\w{33000}", [] { return Rule("RaceInclude", "\\w{33000}"); }, kTooLarge,
				nullptr },
			{ "state budget", "(a{200}){200}", [] { return Rule("RaceInclude", "(a{200}){200}"); }, kTooLarge, nullptr },
			{ "state budget", "100 lines of [a-z]{15000} (the file's budget)",
				[] {
					std::string body = "[Location1]\nRegexp = .*\n";
					for (int i = 0; i < 100; ++i)
						body += "RaceInclude = [a-z]{15000}\n";
					return Current(body);
				},
				kTooLarge, nullptr },
			// Each automaton once spent its own budget, 85 ms, and the file's budget counted only
			// states: 200 rules of this 23-byte pattern took 17 s to load. The file's work is shared.
			{ "work budget", "200 rules of (?:.?){250}.*a.{12}xN",
				[] { return Current(Rules(200, "(?:.?){250}.*a.{12}xN")); }, "",
				[] {
					ASSERT_EQ(Settings::LocationRules.size(), 200u);
					for (const auto& rule : Settings::LocationRules)
						EXPECT_TRUE(rule.Regexp.bounded()) << rule.name;
				},
				kSmallWork },
			{ "work budget", "automata until the automata's part runs out, then the backtracker",
				[] { return Current(Rules(60, ".*a.{8}")); }, "", [] { ExpectAutomataThenBacktracked(60); }, kSmallWork },
			{ "work budget", "then patterns refused, naming the file's budget",
				[] {
					// The checker goes on past a refused pattern: its rule stays, with no pattern.
					std::string rules = Rules(60, ".*a.{8}");
					for (int i = 61; i <= 100; ++i)
						rules += "[Location" + std::to_string(i) + "]\nRegexp = " + Times("[a]", 100) + "\n";
					return Current(rules);
				},
				"The file's patterns used up its budget of 5000000 steps for building pattern matchers before this one",
				[] {
					ExpectAutomataThenBacktracked(60);
					EXPECT_TRUE(Settings::LocationRules.back().Regexp.empty());
				},
				kTinyWork },
			// a{19990} 200 times was accepted 50 times, then "too large" with nothing to say that
			// the file's budget had run out.
			{ "state budget", "a{19990} in 6 rules, with 100 000 states for the file",
				[] { return Current(Rules(6, "a{19990}")); },
				"The pattern is too large for what is left of the file's budget of 100000 states",
				[] {
					ASSERT_EQ(Settings::LocationRules.size(), 6u);
					EXPECT_FALSE(Settings::LocationRules[4].Regexp.empty());
					EXPECT_TRUE(Settings::LocationRules[5].Regexp.empty());
				},
				kFewStates },
			{ "state budget", "a pattern too large by itself, late in the file",
				[] { return Current(Rules(4, "a{19990}") + "[Location9]\nRegexp = a{25000}\n"); },
				"its automaton would exceed the state budget", nullptr, kFewStates },
			// The guard read \cX as two characters, the library as three: the numbers wrapped.
			{ "number guard", "(a)\\c\\\\18446744073709551617",
				[] { return Rule("RaceInclude", "(a)\\c\\\\18446744073709551617"); }, "back reference", nullptr },
			{ "number guard", "a\\c\\{18446744073709551617}", [] { return Rule("RaceInclude", "a\\c\\{18446744073709551617}"); },
				"'{}'", nullptr },
			{ "number guard", "a{4294967297}", [] { return Rule("RaceInclude", "a{4294967297}"); }, "'{}'", nullptr },
			// libstdc++'s backtracker ran for minutes on every hit.
			{ "step budget", "(N)\\1?(.*)*(.*)*(.*)*(.*)*(.*)*Z", [] { return Current("[Location1]\nRegexp = (N)\\1?(.*)*(.*)*(.*)*(.*)*(.*)*Z\n"); },
				"",
				[] {
					const auto& p = Settings::LocationRules.front().Regexp;
					EXPECT_TRUE(p.bounded());
					EXPECT_FALSE(p.Matches("NN" + Times("x", 40)));
				} },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(std::string(c.mechanism) + ": " + c.input);
			std::optional<Settings::PatternBudgetScope> scope;
			if (c.budgets)
				scope.emplace(*c.budgets);
			const auto errors = ParseAll(c.ini());
			if (*c.error == '\0') {
				EXPECT_TRUE(errors.empty()) << errors.front().message;
			} else {
				ASSERT_FALSE(errors.empty());
				EXPECT_NE(errors.front().message.find(c.error), std::string::npos) << errors.front().message;
				EXPECT_EQ(errors.front().message.rfind("Regular expression error: ", 0), 0u) << errors.front().message;
			}
			if (c.outcome && !Settings::LocationRules.empty())
				c.outcome();
			else if (c.outcome)
				ADD_FAILURE() << "no rule";
		}
		Settings::Reset();
	}

	// The budget is spent on patterns that exist: a file just under it loads whole.
	TEST(HostileInputs, TheFileBudgetCountsEveryPatternOnce)
	{
		std::string body = "[Location1]\nRegexp = .*\n";
		for (int i = 0; i < 40; ++i)
			body += "RaceInclude = [a-z]{15000}\n";
		EXPECT_TRUE(ParseAll(Current(body)).empty());
		// A new load starts with the whole budget again.
		EXPECT_TRUE(ParseAll(Current(body)).empty());
		Settings::Reset();
	}

	// A match that runs out of steps is no match, logged once per pattern, with its rule
	// and line, however many threads hit it.
	TEST(HostileInputs, AnExhaustedMatchWarnsOnceNamingItsRule)
	{
		std::ostringstream out;
		auto previous = spdlog::default_logger();
		spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", std::make_shared<spdlog::sinks::ostream_sink_mt>(out)));

		EXPECT_TRUE(ParseAll(Current("[Location7]\nMultiplier = 2\nRegexp = (N)\\1?(.*)*(.*)*(.*)*(.*)*(.*)*Z\n")).empty());
		const auto pattern = Settings::LocationRules.front().Regexp;
		std::vector<std::thread> threads;
		for (int t = 0; t < 4; ++t)
			threads.emplace_back([&] {
				for (int i = 0; i < 20; ++i)
					EXPECT_FALSE(pattern.Matches("NN" + Times("x", 40)));
			});
		for (auto& t : threads)
			t.join();
		spdlog::set_default_logger(previous);

		const auto log = out.str();
		EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
		EXPECT_NE(log.find("[warning]"), std::string::npos) << log;
		EXPECT_NE(log.find("[Location7] Regexp, line 5"), std::string::npos) << log;
		Settings::Reset();
	}

	// What check warns of: a back-tracked pattern whose shape can exhaust the budget.
	TEST(HostileInputs, RiskyShapesAreSeenAtLoad)
	{
		const std::pair<const char*, bool> cases[] = { { "(N)\\1?(.*)*Z", true }, { "(a)\\1.*b.*c.*", true },
			{ "(a)\\1b", false }, { "(.*)*Z", false } /* an automaton: no budget to exhaust */, { "(?=x)x.*", false } };
		for (const auto& [text, risky] : cases)
			EXPECT_EQ(Settings::CreateRegex(text).Risk().has_value(), risky) << text;
	}
}
