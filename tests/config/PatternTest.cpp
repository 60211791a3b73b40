// Patterns and the splitter: whole-text matching, the empty pattern, the
// compile error text, and the fast path checked against std::regex_match.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>

#include "Utils.h"
#include "support/Allocations.h"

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
		const char* const fast[] = { "NordRace", "Nord.*", ".*Race", ".*Head.*", "SHIELD|NPC Head.*",
			"NPC Head \\[Head\\]", ".*", "NPC (L|R) Foot.*", "NPC [LR] (Thigh|Calf) \\[[LR](Thg|Clf)\\]",
			"NPC Spine[0-9]? .*", "(?:a|b)c?", "[a-c_ ]x" };
		for (const char* p : fast)
			EXPECT_TRUE(CreateRegex(p).fast()) << p;
		const char* const slow[] = { "a.*b", "[^a]", "a+", "a|", "(a|)", "(?=a)", "a??", "[A-z]", "x{2}", "^a$",
			"\\d", "[0-9][0-9][0-9]" /* more than 64 texts */ };
		for (const char* p : slow)
			EXPECT_FALSE(CreateRegex(p).fast()) << p;
	}

	TEST(Pattern, FastMatchingAllocatesNothing)
	{
		if (!support::CountingAllocations())
			GTEST_SKIP() << "the sanitizer owns operator new";
		const Pattern patterns[] = { CreateRegex("NPC Head \\[Head\\]"), CreateRegex("NPC (L|R) (Thigh|Calf).*"),
			CreateRegex(".*Spine.*"), Pattern::Compile(""), CreateRegex("") };
		const std::string_view names[] = { "NPC Head [Head]", "NPC L Calf [LClf]", "NPC Spine1 [Spn1]", "", "SHIELD" };
		std::size_t hits = 0;
		const auto before = support::AllocationCount();
		for (const auto& p : patterns)
			for (const auto name : names)
				hits += p.Matches(name) ? 1u : 0u;
		EXPECT_EQ(support::AllocationCount(), before);
		EXPECT_EQ(hits, 4u);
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
		const std::string_view patternAlphabet = "ab.*|\\[]()+?-0:^";
		const std::string_view textAlphabet = std::string_view("ab.*|[]() _-0\n\r\0\xE2", 18);
		const auto draw = [&](std::string_view alphabet, std::size_t maxLength) {
			std::string s(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), ' ');
			for (auto& c : s)
				c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
			return s;
		};

		std::vector<std::string> patterns = { "", ".*", ".*.*", "a.*", ".*a", ".*a.*", "a|b", "a|.*b", ".*|a",
			"\\.\\*", "\\|", "ab|a.*|.*b", "(a|ab)(b|)", "(a|ab)b?", "[a-b0]?(?:a|b)", ".*(a|b).*", "a?.*", "(.*)",
			"[ab]|.*[0]", "((a)|b)", "[-a]", "[a-]" };
		for (int i = 0; i < 4000; ++i)
			patterns.push_back(draw(patternAlphabet, 9));
		std::vector<std::string> texts = { "", "a", "ab", "\n", "a\nb", "\ra", "b\r", ".*", "|" };
		for (int i = 0; i < 200; ++i)
			texts.push_back(draw(textAlphabet, 6));

		// Patterns grown from the shapes the fast path reads (and a few it does not), so
		// groups, bracket sets and "?" are well represented.
		std::function<std::string(int)> grow = [&](int depth) -> std::string {
			const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
			static const char* const literals[] = { "0", "-", "\\.", "\\[" };
			static const char* const sets[] = { "[ab]", "[a-b0]", "[0-9]", "[b_ ]" };
			static const char* const others[] = { "a+", ".", "[^a]", "b*" };
			std::string seq;
			for (int n = 1 + pick(3); n > 0; --n) {
				std::string atom;
				switch (depth > 2 ? pick(4) : pick(8)) {
				case 0: atom = "a"; break;
				case 1: atom = "b"; break;
				case 2: atom = literals[pick(4)]; break;
				case 3: atom = sets[pick(4)]; break;
				case 4: atom = "(" + grow(depth + 1) + "|" + grow(depth + 1) + ")"; break;
				case 5: atom = "(?:" + grow(depth + 1) + ")"; break;
				case 6: atom = "(" + grow(depth + 1) + ")"; break;
				default: atom = others[pick(4)]; break;
				}
				if (pick(4) == 0)
					atom += "?";
				seq += atom;
			}
			return seq;
		};
		for (int i = 0; i < 1500; ++i) {
			std::string p;
			for (int branches = 1 + std::uniform_int_distribution<int>(0, 2)(random); branches > 0; --branches) {
				if (!p.empty())
					p += "|";
				const int stars = std::uniform_int_distribution<int>(0, 3)(random);
				p += (stars & 1 ? ".*" : "") + grow(0) + (stars & 2 ? ".*" : "");
			}
			patterns.push_back(p);
		}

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
		EXPECT_GT(fastPatterns, 700u);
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
