// Patterns and the splitter: whole-text matching, the empty pattern, the
// compile error text, and the fast path checked against std::regex_match.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "Utils.h"

namespace
{
	using Settings::CreateRegex;
	using Settings::Pattern;

	struct MatchCase
	{
		const char* pattern;
		std::string_view text;
		bool matches;
	};

	TEST(Pattern, MatchesTheWholeTextOnly)
	{
		const MatchCase cases[] = {
			{ "NPC Head.*", "NPC Head [Head]", true },
			{ "Head", "NPC Head [Head]", false },
			{ "Head", "Head", true },
			{ "Head", "HeadX", false },
			{ "NordRace", "NordRace", true },
			{ "NordRace", "NordRaceVampire", false },
			{ "Nord.*", "NordRace", true },
			{ "Nord.*", "NordRaceVampire", true },
			{ "nordrace", "NordRace", false },  // case-sensitive
			{ "nordrace", "NordRaceVampire", false },
			{ ".*Spine.*", "NPC Spine1 [Spn1]", true },
			{ ".*\\[Head\\]", "NPC Head [Head]", true },
			{ "NPC Head \\[Head\\]", "NPC Head [Head]", true },
			{ "NPC (L|R) Foot.*", "NPC R Foot [Rft ]", true },
			{ "NPC (L|R) Foot.*", "NPC X Foot [Rft ]", false },
			{ "a|ab", "ab", true },
			{ "ab|a", "a", true },
			{ "SHIELD|NPC Head.*", "SHIELD", true },
			{ ".*", "", true },
			{ ".*", "line\nbreak", false },  // "." stops at line terminators
			{ "x.*", "x\r", false },
		};
		for (const auto& c : cases)
			EXPECT_EQ(CreateRegex(c.pattern).Matches(c.text), c.matches) << c.pattern << " vs " << c.text;
	}

	TEST(Pattern, EmptyPatternMatchesNothingAndDiffersFromACompiledOne)
	{
		const auto none = CreateRegex("");
		EXPECT_TRUE(none.empty());
		EXPECT_FALSE(none.Matches(""));
		EXPECT_FALSE(none.Matches("NPC Head [Head]"));
		EXPECT_FALSE(Pattern{}.Matches(""));

		// Compiled directly, as the node patterns are, "" is the regex that matches only "".
		const auto direct = Pattern::Compile("");
		EXPECT_FALSE(direct.empty());
		EXPECT_TRUE(direct.Matches(""));
		EXPECT_FALSE(direct.Matches("a"));

		const auto any = CreateRegex(".*");
		EXPECT_FALSE(any.empty());
		EXPECT_TRUE(any.Matches(""));
		EXPECT_EQ(any.text(), ".*");
	}

	TEST(Pattern, CommonShapesBypassTheEngine)
	{
		for (const char* fast : { "NordRace", "Nord.*", ".*Race", ".*Head.*", "SHIELD|NPC Head.*", "NPC Head \\[Head\\]", ".*" })
			EXPECT_TRUE(CreateRegex(fast).fast()) << fast;
		for (const char* slow : { "NPC (L|R) Foot.*", "a.*b", "[ab]", "a+", "a|", "^a$", "\\d" })
			EXPECT_FALSE(CreateRegex(slow).fast()) << slow;
	}

	TEST(Pattern, InvalidTextGivesTheCompilerErrorMessage)
	{
		for (const char* bad : { "(", "[", "a{", "\\", "*a" }) {
			const auto r = Settings::TryCreateRegex(bad);
			ASSERT_TRUE(r.error) << bad;
			EXPECT_EQ(r.error->pattern, bad);
			std::string description;
			try {
				std::regex compiled(bad, std::regex::ECMAScript);
			} catch (const std::regex_error& e) {
				description = e.what();
			}
			EXPECT_FALSE(description.empty());
			EXPECT_EQ(Settings::PatternErrorMessage(*r.error),
				std::string("Regular expression error: ") + bad + " is not vaild.\n" + description);
		}
		EXPECT_FALSE(Settings::TryCreateRegex("").error);
	}

	// The fast path must answer exactly as std::regex_match does, for every
	// pattern the engine accepts, over texts that include line terminators.
	TEST(Pattern, FastPathAgreesWithTheEngine)
	{
		std::mt19937 random(20240611);
		const std::string_view patternAlphabet = "ab.*|\\[()+?";
		const std::string_view textAlphabet = std::string_view("ab.*|[\n\r\0\xE2", 10);
		const auto draw = [&](std::string_view alphabet, std::size_t maxLength) {
			std::string s(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), ' ');
			for (auto& c : s)
				c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
			return s;
		};

		std::vector<std::string> patterns = { "", ".*", ".*.*", "a.*", ".*a", ".*a.*", "a|b", "a|.*b", ".*|a",
			"\\.\\*", "\\|", "ab|a.*|.*b" };
		for (int i = 0; i < 4000; ++i)
			patterns.push_back(draw(patternAlphabet, 7));
		std::vector<std::string> texts = { "", "a", "ab", "\n", "a\nb", "\ra", "b\r", ".*", "|" };
		for (int i = 0; i < 200; ++i)
			texts.push_back(draw(textAlphabet, 6));

		std::size_t fastPatterns = 0;
		for (const auto& p : patterns) {
			std::optional<std::regex> engine;
			try {
				engine.emplace(p, std::regex::ECMAScript);
			} catch (const std::regex_error&) {
			}
			const auto ours = Settings::TryCompilePattern(p);
			ASSERT_EQ(engine.has_value(), !ours.error) << "pattern \"" << p << "\"";
			if (!engine)
				continue;
			fastPatterns += ours.pattern.fast() ? 1u : 0u;
			for (const auto& t : texts)
				ASSERT_EQ(ours.pattern.Matches(t), std::regex_match(t, *engine))
					<< "pattern \"" << p << "\" text \"" << t << "\"";
		}
		// The comparison is only worth something if the fast path was taken often.
		EXPECT_GT(fastPatterns, 300u);
	}

	struct SplitCase
	{
		std::string_view text;
		const char* delimiter;
		std::vector<std::string> pieces;
	};

	TEST(Split, KeepsTheFirstPieceAndDropsAnEmptyLastOne)
	{
		const SplitCase cases[] = {
			{ "", "[\\s,]+", { "" } },
			{ ",A", "[\\s,]+", { "", "A" } },
			{ "A,", "[\\s,]+", { "A" } },
			{ "A", "[\\s,]+", { "A" } },
			{ "A:X, E:Y  W:Z", "[\\s,]+", { "A:X", "E:Y", "W:Z" } },
			{ "A::B", ":", { "A", "", "B" } },
			{ "A:", ":", { "A" } },
			{ ":", ":", { "" } },
			{ "50% SomeSpell", "[\\s%]+", { "50", "SomeSpell" } },
			{ "%50 SomeSpell", "[\\s%]+", { "", "50", "SomeSpell" } },
			{ "X+-Y+", "\\+", { "X", "-Y" } },
		};
		for (const auto& c : cases)
			EXPECT_EQ(Settings::Split(c.text, c.delimiter), c.pieces) << '"' << c.text << "\" at " << c.delimiter;
	}
}
