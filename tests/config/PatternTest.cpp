// Patterns and the splitter: whole-text matching, the empty pattern, the
// compile error text, the choice of matcher, and both matchers checked against
// std::regex_match.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>

#include "pattern/Automaton.h"
#include "pattern/Backtracker.h"
#include "pattern/Nfa.h"
#include "Utils.h"
#include "support/Allocations.h"

namespace
{
	using Settings::CreateRegex;
	using Settings::Pattern;

	// One row of the whole-text table. The text is only a view, so a row must point at storage
	// that outlives the table; string literals do.
	struct MatchCase
	{
		const char* pattern;
		std::string_view text;
		bool matches;
	};

	TEST(Pattern, MatchesTheWholeTextOnly)
	{
		// "Head" is refused on "NPC Head [Head]" although it occurs there twice, because the match
		// must cover the text from first to last byte. The row "a|ab" on "ab" guards the order of
		// branches: the first branch matches but stops after "a", so the matcher must still try
		// the second before it answers no.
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

	// CreateRegex treats "" as "no pattern given", while Pattern::Compile treats it as a real
	// regex. Code that swaps one call for the other changes the answer for an empty text from
	// false to true, or the reverse.
	TEST(Pattern, EmptyPatternMatchesNothingAndDiffersFromACompiledOne)
	{
		const auto none = CreateRegex("");
		EXPECT_TRUE(none.empty());
		EXPECT_FALSE(none.Matches(""));
		EXPECT_FALSE(none.Matches("NPC Head [Head]"));
		// A default-constructed Pattern must behave like the one from CreateRegex(""), so a field
		// that was never set matches nothing.
		EXPECT_FALSE(Pattern{}.Matches(""));

		// Compiled directly, as the node patterns are, "" is the regex that matches only "".
		const auto direct = Pattern::Compile("");
		EXPECT_FALSE(direct.empty());
		EXPECT_TRUE(direct.Matches(""));
		EXPECT_FALSE(direct.Matches("a"));

		// ".*" also accepts an empty text, so empty() has to be asked about the pattern itself and
		// cannot be inferred from what it matches.
		const auto any = CreateRegex(".*");
		EXPECT_FALSE(any.empty());
		EXPECT_TRUE(any.Matches(""));
		EXPECT_EQ(any.text(), ".*");
	}

	TEST(Pattern, RegularShapesGetTheAutomatonTheRestTheBacktracker)
	{
		// Lazy quantifiers, captures and the assertions ^, $, \b and \B belong here: a yes or no
		// for the whole text does not depend on which repetition is tried first or on what a group
		// captured.
		const char* const automaton[] = { "NordRace", "Nord.*", ".*Race", ".*Head.*", "SHIELD|NPC Head.*",
			"NPC Head \\[Head\\]", ".*", "NPC (L|R) Foot.*", "NPC [LR] Part[0-9]+", "a.*b", "[^a]", "a+", "a|", "(a|)",
			"a??", "x{2}", "x{2,5}?", "^a$", "\\d\\w\\s", "[0-9][0-9][0-9]", "\\bNPC\\B.*", "(?:a|b)*c", "a**",
			"[[:alpha:]_]+" };
		for (const char* p : automaton) {
			const auto pattern = CreateRegex(p);
			EXPECT_TRUE(pattern.fast()) << p;
			EXPECT_FALSE(pattern.bounded()) << p;
		}
		// Each of these needs a back reference or a lookahead. They must report bounded(), since
		// the backtracker works with a limited number of steps and can stop without an answer.
		for (const char* p : { "(a)\\1", "(?=a)a", "(?!b).*", "(N)\\1?(.*)*Z" }) {
			const auto pattern = CreateRegex(p);
			EXPECT_FALSE(pattern.fast()) << p;
			EXPECT_TRUE(pattern.bounded()) << p;
		}
	}

	// The length mask is exact: a bit for every length some text of which matches, and no other.
	TEST(Pattern, TheLengthMaskHoldsExactlyTheLengthsThatCanMatch)
	{
		using Settings::pattern::LengthBit;
		// Folds the listed lengths into one mask. For "SHIELD|NPC Head." these are 6 from the
		// first branch and 9 from the second, eight literal bytes plus the one taken by the dot.
		const auto bits = [](std::initializer_list<std::size_t> lengths) {
			std::uint32_t mask = 0;
			for (const auto n : lengths)
				mask |= LengthBit(n);
			return mask;
		};
		const struct
		{
			const char* pattern;
			std::uint32_t lengths;
		} cases[] = {
			{ "NPC Head \\[Head\\]", bits({ 15 }) },
			{ "SHIELD|NPC Head.", bits({ 6, 9 }) },
			{ "a?", bits({ 0, 1 }) },
			{ "x{2,4}", bits({ 2, 3, 4 }) },
			{ ".{29,30}", bits({ 29, 30 }) },
			{ ".{30}", bits({ 30 }) },
			{ ".{31}", bits({ 31 }) },                  // 31 stands for 31 and more
			{ "x.{40,}", bits({ 31 }) },
			{ "ab*", 0xFFFFFFFEU },                     // every length but 0
			{ ".*", Settings::pattern::kAnyLength },
			{ "^$", bits({ 0 }) },
			{ "a\\bb", 0U },                          // no boundary between two word characters
			{ "(?:ab){2}|c", bits({ 1, 4 }) },
		};
		for (const auto& c : cases) {
			const auto pattern = CreateRegex(c.pattern);
			// This has to be an ASSERT: it leaves the test on a null automaton, which the next
			// line would otherwise dereference.
			ASSERT_NE(pattern.automaton(), nullptr) << c.pattern;
			EXPECT_EQ(pattern.automaton()->Lengths(), c.lengths) << c.pattern;
		}
	}

	// The bytes that every match begins with are compared before the table walk: a prefix taken
	// too far or too short shows as a wrong answer at its edge.
	TEST(Pattern, TheLiteralPrefixIsWhatEveryMatchBeginsWith)
	{
		// "ab|ac" shares only its first byte, so the text "a" passes the prefix comparison and
		// must still be refused by the walk. "NPX L Hand" differs inside the common "NPC ". The
		// last text is exactly 32 bytes of a 36-byte pattern, so it ends right at the cap, where a
		// match reported from the prefix alone would be wrong.
		const struct
		{
			const char* pattern;
			const char* text;
			bool matches;
		} cases[] = {
			{ "NPC Head \\[Head\\]", "NPC Head [Head]", true },
			{ "NPC Head \\[Head\\]", "NPC Head [Head", false },
			{ "NPC [LR] Hand", "NPC L Hand", true },
			{ "NPC [LR] Hand", "NPX L Hand", false },
			{ "ab|ac", "ac", true },
			{ "ab|ac", "a", false },
			{ "(?:NPC|NPC) Neck", "NPC Neck", true },
			{ "ab?", "a", true },  // the state after "a" accepts: a shorter text matches
			{ "x?y", "y", true },
			{ "a*", "", true },
			{ "^NPC\\b.*", "NPC Head", true },  // after it, any byte that is no word character
			{ "^NPC\\b.*", "NPCHead", false },
			// Past the prefix's cap of 32 bytes the table walk goes on.
			{ "0123456789abcdefghijklmnopqrstuvwxyz", "0123456789abcdefghijklmnopqrstuvwxyz", true },
			{ "0123456789abcdefghijklmnopqrstuvwxyz", "0123456789abcdefghijklmnopqrstuvwxy", false },
			{ "0123456789abcdefghijklmnopqrstuvwxyz", "0123456789abcdefghijklmnopqrstuv", false },
		};
		for (const auto& c : cases) {
			const auto pattern = CreateRegex(c.pattern);
			ASSERT_NE(pattern.automaton(), nullptr) << c.pattern;
			EXPECT_EQ(pattern.Matches(c.text), c.matches) << c.pattern << " | " << c.text;
		}
	}

	TEST(Pattern, FastMatchingAllocatesNothing)
	{
		// Without counted allocations the two equal totals below would prove nothing, so the test
		// is skipped instead of passing.
		if (!support::CountingAllocations())
			GTEST_SKIP() << "the sanitizer owns operator new";
		// The patterns are built before the first count is taken, because compiling may allocate.
		// The last two hold a back reference and a lookahead, so the backtracker is held to the
		// same rule as the automaton.
		const Pattern patterns[] = { CreateRegex("NPC Head \\[Head\\]"), CreateRegex("NPC (L|R) (Thigh|Calf).*"),
			CreateRegex(".*Spine.*"), Pattern::Compile(""), CreateRegex(""), CreateRegex("NPC (.)\\1.*"),
			CreateRegex("(?=NPC).*\\]") };
		const std::string_view names[] = { "NPC Head [Head]", "NPC L Calf [LClf]", "NPC Spine1 [Spn1]", "", "SHIELD" };
		std::size_t hits = 0;
		// Between this count and the comparison only matching may happen. A string built or a
		// message streamed inside the loops would be charged to the matcher.
		const auto before = support::AllocationCount();
		for (const auto& p : patterns)
			for (const auto name : names)
				hits += p.Matches(name) ? 1u : 0u;
		EXPECT_EQ(support::AllocationCount(), before);
		// The first four patterns hit one name each, the empty pattern none, the back reference
		// none (no name repeats the byte after "NPC "), and the lookahead all three names that
		// start with NPC and end in a bracket: 4 + 0 + 0 + 3 = 7. The total also shows that the
		// loops really matched something.
		EXPECT_EQ(hits, 7u);
	}

	TEST(Pattern, InvalidTextGivesTheCompilerErrorMessage)
	{
		for (const char* bad : { "(", "[", "a{", "\\", "*a" }) {
			const auto r = Settings::TryCreateRegex(bad);
			// Stops the test when no error came back, since the lines below dereference it.
			ASSERT_TRUE(r.error) << bad;
			EXPECT_EQ(r.error->pattern, bad);
			std::string description;
			// The wording of a regex_error differs between standard libraries, so the expected
			// description is taken from the library in use and not written out here.
			try {
				std::regex compiled(bad, std::regex::ECMAScript);
			} catch (const std::regex_error& e) {
				description = e.what();
			}
			// Still empty if std::regex accepted the text, in which case the row is no invalid
			// pattern at all.
			EXPECT_FALSE(description.empty());
			EXPECT_EQ(Settings::PatternErrorMessage(*r.error),
				std::string("Regular expression error: ") + bad + " is not vaild.\n" + description);
		}
		EXPECT_FALSE(Settings::TryCreateRegex("").error);
	}

	// What our matcher answers, none where the backtracker ran out of steps.
	class Answers
	{
	public:
		// A pattern without an automaton gets its own Backtracker, read again from the pattern's
		// text. Run is called directly because its Outcome tells "no match" from "out of steps",
		// which the bool of Matches cannot.
		explicit Answers(const Pattern& pattern) : _pattern(pattern)
		{
			if (!pattern.fast())
				_backtracker = Settings::pattern::Backtracker::Build(*Settings::pattern::Read(pattern.text()).nfa);
		}

		// An empty optional means no verdict, not a mismatch; the caller has to skip it.
		std::optional<bool> For(const std::string& text) const
		{
			if (!_backtracker)
				return _pattern.Matches(text);
			const auto outcome = _backtracker->Run(text);
			if (outcome == Settings::pattern::Outcome::Exhausted)
				return std::nullopt;
			return outcome == Settings::pattern::Outcome::Match;
		}

	private:
		// Only a reference, so the pattern must outlive this object. In the test below both live
		// within one pass of the loop.
		const Pattern& _pattern;
		std::optional<Settings::pattern::Backtracker> _backtracker;
	};

	// Both matchers must answer exactly as std::regex_match does, for every pattern
	// the engine accepts, over texts that include line terminators and word edges.
	TEST(Pattern, AgreesWithTheEngine)
	{
		// A fixed seed makes a failure repeat on the next run with the same library. Every draw
		// comes from this one generator, so adding or moving a draw changes all patterns and texts
		// after it.
		std::mt19937 random(20240611);
		const std::string_view patternAlphabet = "ab.*|\\[]()+?-0:^${},12dwsbB=!";
		// The length is passed explicitly because the literal holds a NUL byte; measured as a C
		// string it would end there and \xE2 would never be drawn.
		const std::string_view textAlphabet = std::string_view("ab.*|[]() _-0\n\r\0\xE2", 18);
		const auto draw = [&](std::string_view alphabet, std::size_t maxLength) {
			// Both bounds are inclusive, so empty strings are drawn too. The blanks only set the
			// size and are all overwritten.
			std::string s(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), ' ');
			for (auto& c : s)
				c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
			return s;
		};

		// Chosen by hand so that they are compared whatever the generator draws: empty branches,
		// groups that can repeat on nothing, references to groups that took no part, and dashes
		// and classes inside brackets.
		std::vector<std::string> patterns = { "", ".*", ".*.*", "a.*", ".*a", ".*a.*", "a|b", "a|.*b", ".*|a",
			"\\.\\*", "\\|", "ab|a.*|.*b", "(a|ab)(b|)", "(a|ab)b?", "[a-b0]?(?:a|b)", ".*(a|b).*", "a?.*", "(.*)",
			"[ab]|.*[0]", "((a)|b)", "[-a]", "[a-]", "^a|b$", "a^|$b", "\\ba\\b", "\\B.\\B", "(?:\\b|a)*b",
			"a{2,3}b{0,1}", "(ab){1,}?", "(a|b){2}\\1", "(a*)*\\1", "(?=(a+))a*\\1", "(?!(a))\\1?b", "(a)|\\1b",
			"(?=^a)", ".(?=^a)a", "a(?=\\b)", "[\\d-]", "[\\w.]+", "[^\\s]", "\\x61\\u0062", "\\ca\\c]",
			"[[:digit:][:space:]]", "[^[:alpha:]]*", "\\0", "()*", "(|a)*b", "(?:a?)*?b", "(\\b)*", "[]", "[^]" };
		for (int i = 0; i < 4000; ++i)
			patterns.push_back(draw(patternAlphabet, 9));
		std::vector<std::string> texts = { "", "a", "ab", "aa", "aab", "abab", "\n", "a\nb", "\ra", "b\r", ".*", "|", "a b",
			"_a" };
		for (int i = 0; i < 80; ++i)
			texts.push_back(draw(textAlphabet, 6));

		// Patterns grown from the shapes rules use, so groups, bracket sets and quantifiers
		// are well represented.
		std::function<std::string(int)> grow = [&](int depth) -> std::string {
			const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
			static const char* const literals[] = { "0", "-", "\\.", "\\[", " ", "\\b", "^", "$" };
			static const char* const sets[] = { "[ab]", "[a-b0]", "[0-9]", "[b_ ]", "\\w", "\\s", "[^a]", "." };
			static const char* const quantifiers[] = { "?", "*", "+", "{2}", "{0,2}", "{1,}", "??", "*?" };
			std::string seq;
			for (int n = 1 + pick(3); n > 0; --n) {
				std::string atom;
				// Cases 0 to 3 are leaves and 4 to 7 may call grow again. Beyond depth 2 only
				// leaves can be picked, which ends the recursion.
				switch (depth > 2 ? pick(4) : pick(8)) {
				case 0: atom = "a"; break;
				case 1: atom = "b"; break;
				case 2: atom = literals[pick(8)]; break;
				case 3: atom = sets[pick(8)]; break;
				case 4: atom = "(" + grow(depth + 1) + "|" + grow(depth + 1) + ")"; break;
				case 5: atom = "(?:" + grow(depth + 1) + ")"; break;
				case 6: atom = "(" + grow(depth + 1) + ")"; break;
				// The reference may name a group that the finished pattern does not have. Such
				// patterns are kept, as both sides must then agree on whether to accept them.
				default: atom = pick(3) == 0 ? "\\1" : "(?=" + grow(depth + 1) + ")"; break;
				}
				// About one atom in three gets a quantifier. Assertions are left out because the
				// ECMAScript grammar does not let them repeat, and the whole pattern would be lost
				// to a compile error. "[^a]" starts with a bracket, so it can still be repeated.
				if (pick(3) == 0 && atom[0] != '^' && atom[0] != '$' && atom != "\\b" && atom.rfind("(?=", 0) != 0)
					atom += quantifiers[pick(8)];
				seq += atom;
			}
			return seq;
		};
		for (int i = 0; i < 3000; ++i) {
			std::string p;
			for (int branches = 1 + std::uniform_int_distribution<int>(0, 2)(random); branches > 0; --branches) {
				if (!p.empty())
					p += "|";
				// Two independent bits: 1 puts ".*" before the branch and 2 puts it after, so 3
				// gives both and 0 neither.
				const int stars = std::uniform_int_distribution<int>(0, 3)(random);
				p += (stars & 1 ? ".*" : "") + grow(0) + (stars & 2 ? ".*" : "");
			}
			patterns.push_back(p);
		}

		std::size_t automata = 0;
		std::size_t backtracked = 0;
		for (const auto& p : patterns) {
			// Stays empty when std::regex throws, which is how a rejected pattern is remembered
			// for the comparison.
			std::optional<std::regex> engine;
			try {
				engine.emplace(p, std::regex::ECMAScript);
			} catch (const std::regex_error&) {
			}
			const auto ours = Settings::TryCompilePattern(p);
			// Accepting the same patterns is part of the contract: a pattern taken by one side and
			// refused by the other fails here, before any text is tried.
			ASSERT_EQ(engine.has_value(), !ours.error) << "pattern \"" << p << "\"" << (ours.error ? ours.error->description : "");
			if (!engine)
				continue;
			(ours.pattern.fast() ? automata : backtracked) += 1;
			const Answers answers(ours.pattern);
			for (const auto& t : texts) {
				const auto answer = answers.For(t);
				if (answer) {
					ASSERT_EQ(*answer, std::regex_match(t, *engine)) << "pattern \"" << p << "\" text \"" << t << "\"";
				}
			}
		}
		// The comparison is only worth something if both matchers were taken often.
		EXPECT_GT(automata, 1500u);
		EXPECT_GT(backtracked, 300u);
	}

	struct SplitCase
	{
		std::string_view text;
		Settings::Delimiter delimiter;
		std::vector<std::string> pieces;
	};

	// What the splitter used to be: std::regex_iterator over the delimiter pattern.
	std::vector<std::string> SplitByEngine(std::string_view text, const Settings::Delimiter& delimiter)
	{
		const std::regex re(delimiter.pattern(), std::regex::ECMAScript);
		std::vector<std::string> pieces;
		// Start of the text not yet handed out. For "A::B" at ":" the first match yields "A", the
		// second starts right at rest and yields "", and the remaining "B" is added after the
		// loop.
		const char* rest = text.data();
		const char* const end = text.data() + text.size();
		bool matched = false;
		for (std::cregex_iterator it(text.data(), end, re), last; it != last; ++it) {
			matched = true;
			pieces.emplace_back(rest, (*it)[0].first);
			rest = (*it)[0].second;
		}
		// The flag is needed for an empty text: there rest equals end from the start, so without
		// it the result would be no pieces instead of one empty piece.
		if (!matched)
			return { std::string(text) };
		if (rest != end)
			pieces.emplace_back(rest, end);
		return pieces;
	}

	TEST(Split, KeepsTheFirstPieceAndDropsAnEmptyLastOne)
	{
		// The bracket patterns end in "+", so a run such as ", " is one delimiter, whereas ":"
		// takes one character at a time and "A::B" keeps an empty middle piece. Only an empty
		// piece at the very end is dropped, so ":" gives one piece and not two.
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
			EXPECT_EQ(Settings::Split(c.text, c.delimiter), c.pieces) << '"' << c.text << "\" at " << c.delimiter.pattern();
	}

	// The scans give what std::regex gave, on texts of every delimiter and blank.
	TEST(Split, AgreesWithTheEngine)
	{
		std::mt19937 random(7);
		const std::string_view alphabet = std::string_view("ab,%:+ \t\n\v\f\r\0-", 15);
		for (int i = 0; i < 3000; ++i) {
			std::string text(std::uniform_int_distribution<std::size_t>(0, 10)(random), ' ');
			for (auto& c : text)
				c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
			// Two sets that take runs and two single characters, so each kind of delimiter sees
			// every random text.
			static constexpr Settings::Delimiter kDelimiters[] = { "[\\s,]+", "[\\s%]+", ":", "\\+" };
			for (const auto& delimiter : kDelimiters)
				ASSERT_EQ(Settings::Split(text, delimiter), SplitByEngine(text, delimiter))
					<< '"' << text << "\" at " << delimiter.pattern();
		}
	}
}
