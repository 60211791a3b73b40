// tarsivel-sim check over the mistakes a mod author makes: one INI that holds one of each,
// and the one finding each must give, at its line; the shipped INIs, which give none; and the
// exit status of errors, warnings and --strict.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "SimCommands.h"

namespace
{
	using namespace scenario_test;

	// Lines of the INI; the one a line marked ">" starts is where the finding must be. Without a
	// marked line the lines must give no finding.
	struct Mistake
	{
		// Shown through SCOPED_TRACE when a check fails. "the version" is also looked up by this
		// name, so renaming that entry means changing the exit-status test as well.
		const char* name;
		// Raw INI lines, joined in table order. An entry that opens no section continues the one
		// left open by the entries above it, so moving or removing an entry with a header changes
		// the section expected by those that follow.
		std::vector<std::string> lines;
		// nullptr goes with lines that carry no mark: they are there to complete the file, such as
		// its version, or to set up a later mistake. A marked entry must give both this and the
		// text, since the test reads them without checking for null.
		const char* severity;  // "error" or "warning"
		// The section the tool puts the line in, which is not always the one the line seems to
		// open: the unclosed [Location70 is reported under Location56, the last header that was
		// complete.
		const char* section;   // expected in the finding; nullptr: none
		const char* key;
		// Searched for as a substring of the finding's text, a newline and its hint, so an
		// expected text may run across the two. The keyword filter cut by a blank does this: the
		// game's message comes before its \n and the advice after it.
		const char* text;      // the finding's text (and hint) holds it
	};

	// The entries read from top to bottom as one INI. Each has at most one marked line, and the
	// tests build their files from all of them or from a choice by severity.
	const std::vector<Mistake>& Mistakes()
	{
		// Static because the tests keep pointers to the entries, which must outlive the call. The
		// last two entries work as a pair: Location90 multiplies by 1e30 and has Continue, so
		// Location91 can multiply the same hit by 1e30 again. Either factor fits a float, which
		// ends near 3.4e38, but the product 1e60 does not, and the finding is due only on the
		// second rule's Multiplier.
		static const std::vector<Mistake> mistakes{
			{ "a key before any section", { ">Multiplier = 2.0" }, "warning", nullptr, "Multiplier",
				"comes before the first section, so the game reads it into no section and ignores it" },
			{ "the version", { "[Version]", "Major = 2" }, nullptr, nullptr, nullptr, nullptr },
			{ "a section name misspelt", { ">[Setings]", "DebugNotification = false" }, "warning", "Setings", nullptr,
				"its keys are ignored and those options keep their defaults (did you mean [Settings]?)" },
			{ "a line without =", { "[Settings]", ">HitNotificationMode 1" }, "warning", "Settings", nullptr,
				"so the game ignores the line (did you mean HitNotificationMode = 1?)" },
			{ "a line without a key", { ">= 5" }, "warning", "Settings", nullptr, "has no key before its =" },
			{ "an integer that is a word", { ">HitNotificationMode = three" }, "warning", "Settings", "HitNotificationMode",
				"is not a whole number the game reads, so HitNotificationMode keeps its default 1" },
			{ "a percent sign after a real", { ">HPFactor = 25%" }, "warning", "Settings", "HPFactor",
				"is not a number the game reads, so HPFactor keeps its default 25" },
			{ "an option's key misspelt", { ">DebugNotifcation = false" }, "warning", "Settings", "DebugNotifcation",
				"is not a key of [Settings], so the game ignores it (did you mean DebugNotification?)" },
			{ "a list key in lower case", { "[Location10]", "Regexp = NPC Head \\[Head\\]", "Multiplier = 1.5",
				">keywordinclude = E:ArmorHelmet" },
				"warning", "Location10", "keywordinclude",
				"read only when written KeywordInclude, with that letter case: the game ignores it" },
			{ "a decimal comma", { ">Difficulty = 3,0" }, "warning", "Location10", "Difficulty",
				"is its Multiplier, as when none is given (the decimal mark is a point: 3.0)" },
			{ "a key given twice", { "Message = Helmet", ">message = Helmet!" }, "warning", "Location10", "message",
				"the game reads only the first, so this one is ignored" },
			{ "a section given twice", { ">[Location10]", "Multiplier = 4.0", "MessageFloating = Ouch" }, "warning",
				"Location10", nullptr, "this block's Multiplier (line" },
			{ "a key misspelt", { "[Location20]", "Regexp = NPC Neck \\[Neck\\]", ">Multipler = 4.0" }, "warning",
				"Location20", "Multipler", "is not a key of a location rule, so the game ignores it (did you mean Multiplier?)" },
			{ "a size that is a word", { ">FloatingTextSize = big" }, "warning", "Location20", "FloatingTextSize",
				"so this rule's FloatingTextSize is the default 24" },
			{ "a colour written #RRGGBB", { ">FloatingColorEnemy = #40C0FF" }, "warning", "Location20", "FloatingColorEnemy",
				"is the default 0xFF8000 (a colour is written 0x40C0FF)" },
			{ "a chance of 0", { ">SuccessChance = 0" }, "warning", "Location20", "SuccessChance",
				"so the rule applies 1 hit in 100" },
			{ "a comma in a multiplier", { "[Location30]", "Regexp = NPC Spine2 \\[Spn2\\]", ">Multiplier = 2,5" }, "warning",
				"Location30", "Multiplier", "so this rule's Multiplier is the default 1.0 (the decimal mark is a point: 2.5)" },
			{ "an ammunition kind that is none", { ">AmmoType = 3" }, "warning", "Location30", "AmmoType",
				"so the rule never applies to a projectile that has ammunition" },
			{ "a sex that is no letter", { ">Sex = X" }, "warning", "Location30", "Sex", "reads as female" },
			{ "a boolean by its first letter", { ">Deflect = ture" }, "warning", "Location30", "Deflect",
				"reads as true only through its first letter 't'" },
			{ "a comment after a number", { "[Location35]", "Regexp = NPC L Hand \\[LHnd\\]", ">Multiplier = 0.5 ; half" },
				"warning", "Location35", "Multiplier",
				"\"; half\" included: it is not a number the game reads, so this rule's Multiplier is the default 1.0" },
			{ "a comment after a text", { ">Message = Ouch ; the hand" }, "warning", "Location35", "Message",
				"the Message is \"Ouch ; the hand\"" },
			{ "a boolean that is a digit", { ">Deflect = 2" }, "warning", "Location35", "Deflect",
				"is not a boolean the game reads, so this rule's Deflect is the default false" },
			{ "an effect written backwards", { ">Effect = GlimmerShatterSpell 100%" }, "warning", "Location35", "Effect",
				"the wrong way round: the game reads a chance of 0 and the editor ID \"100\" (write Effect = 100% "
				"GlimmerShatterSpell)" },
			{ "an effect's chance that is a word", { ">Effect = abc% FrostSpell" }, "warning", "Location35", "Effect",
				"abc is not a number, so the chance is 0, and FrostSpell is cast only when the roll is 0" },
			{ "an effect's chance below 0", { ">Effect = -5% FireSpell" }, "warning", "Location35", "Effect",
				"a chance below 0 passes no roll of 0 to 99, so FireSpell is never cast" },
			{ "a chance without a name", { "[Location36]", "Regexp = NPC R Hand \\[RHnd\\]", "EffectName = SparkSpell",
				"EffectChance = 40", ">EffectChance = 60" }, "warning", "Location36", "EffectChance",
				"is the 2nd chance, and no EffectName names its effect" },
			{ "a keyword filter cut by a blank", { ">KeywordInclude = A: ActorTypeNPC" }, "error", "Location36",
				"KeywordInclude", "Expecting 1 of ':' but found 0. (A:)\na blank after the colon ends the filter there: write "
				"A:ActorTypeNPC without it" },
			{ "a keyword type in lower case", { ">KeywordExclude = a:ActorTypeNPC" }, "error", "Location36", "KeywordExclude",
				"Unknown keyword type: a.\nthe type before the colon is one of the upper-case letters A" },
			{ "an effect without its chance", { ">Effect = SparkSpell" }, "error", "Location36", "Effect",
				"Invalid effect format\nan effect is its chance and then its editor ID, such as Effect = 50% EditorID" },
			{ "a rule's section misspelt", { ">[Locaton40]", "Regexp = NPC Neck.*" }, "warning", "Locaton40", nullptr,
				"it is not spelt Location, and only a section named exactly Location followed by digits is a rule, so the "
				"game ignores the section and its keys (did you mean [Location40]?)" },
			{ "a rule's section in lower case", { ">[location45]", "Regexp = NPC Neck.*" }, "warning", "location45", nullptr,
				"its letter case differs" },
			{ "a rule's section with a suffix", { ">[Location30a]", "Regexp = NPC Neck.*" }, "warning", "Location30a", nullptr,
				"only digits may follow Location, so the game ignores the section and its keys (did you mean [Location30]?)" },
			{ "a section nobody reads", { ">[Notes]", "Author = me" }, "warning", "Notes", nullptr,
				"is not a section the game reads" },
			{ "a rule without Regexp", { ">[Location50]", "Multiplier = 2" }, "warning", "Location50", nullptr,
				"[Location50] has no Regexp, so this rule never applies" },
			{ "an empty Regexp", { "[Location55]", ">Regexp =" }, "warning", "Location55", "Regexp",
				"Regexp is empty, so this rule never applies" },
			{ "a pattern of no humanoid node", { "[Location56]", ">Regexp = NPC Head" }, "warning", "Location56", "Regexp",
				"matches no humanoid node (`tarsivel-sim nodes` lists them), so this rule applies only to a creature with a "
				"node it matches (a pattern matches a whole name: NPC Head \\[Head\\] matches NPC Head [Head])" },
			{ "an unclosed header", { ">[Location70", "Multiplier = 3" }, "warning", "Location56", nullptr,
				"has no closing ], so the game ignores the line, and the keys below it belong to [Location56] before it" },
			{ "the first of two large multipliers", { "[Location90]", "Regexp = NPC Head \\[Head\\]", "Multiplier = 1e30",
				"Continue = true" }, nullptr, nullptr, nullptr, nullptr },
			{ "a product past a float", { "[Location91]", "Regexp = NPC Head \\[Head\\]", ">Multiplier = 1e30" }, "warning",
				"Location91", "Multiplier",
				"when the rules Location90 x1e+30, then Location91 x1e+30 apply to one hit (each before the last has Continue), "
				"the damage is multiplied by about 1e60, more than a float holds" },
		};
		return mistakes;
	}

	// One finding to look for: the entry it comes from and where its marked line landed in the
	// assembled file. The pointer refers into the table of Mistakes() and owns nothing.
	struct Expected
	{
		const Mistake* mistake;
		// Counted from 1 over the whole assembled INI, not within the entry.
		std::size_t line;
	};

	// The INI of `mistakes`, and each finding it must give.
	std::string Assemble(const std::vector<const Mistake*>& mistakes, std::vector<Expected>& expected)
	{
		std::string text;
		std::size_t line = 0;
		for (const auto* mistake : mistakes)
			for (const auto& written : mistake->lines) {
				// Raised before the mark is looked at, so the first line is 1, and raised for
				// unmarked lines too, since they take up a line in the file.
				++line;
				const bool marked = written.starts_with('>');
				// The mark is for the test alone and must not reach the tool, which would read it
				// as part of the key or header. Only the first character is taken off, so a >
				// further along a line would stay.
				text += (marked ? written.substr(1) : written) + "\n";
				// Appended without clearing, so a vector passed to several calls gathers the
				// findings of them all.
				if (marked)
					expected.push_back({ mistake, line });
			}
		return text;
	}

	// Runs the check on `ini` written to a file of its own and returns the parsed report. `extra`
	// goes after --json, and the exit status is handed out only when a pointer is given.
	Json CheckJson(const std::string& ini, std::vector<std::string> extra = {}, int* exitCode = nullptr)
	{
		support::TempDir dir;
		const auto path = dir.path() / "Tarsivel.ini";
		support::WriteFile(path, ini);
		std::vector<std::string> args{ "check", path.string(), "--json" };
		args.insert(args.end(), extra.begin(), extra.end());
		const auto result = Sim(args);
		if (exitCode)
			*exitCode = result.exitCode;
		// With exceptions turned off, output that is not JSON gives a discarded value instead of a
		// throw. A caller that indexes the report should first make sure it is an object, as the
		// first test does, so that the failure shows the INI.
		return Json::parse(result.out, nullptr, false);
	}

	// A finding outside any section or without a key holds null there, and get<std::string> would
	// throw on it. Both sides of the comparison use "(none)" instead, so null against a name fails
	// as an ordinary mismatch.
	std::string Nullable(const Json& value) { return value.is_null() ? "(none)" : value.get<std::string>(); }

	// Two checks together leave no room for a stray finding: the total equals the number of marked
	// lines, and each marked line has exactly one. A finding on an unmarked line would break the
	// total, even if every expected one were present.
	TEST(CheckWarnings, EachMistakeGivesOneFindingOnItsLine)
	{
		std::vector<const Mistake*> all;
		for (const auto& mistake : Mistakes())
			all.push_back(&mistake);
		std::vector<Expected> expected;
		const auto ini = Assemble(all, expected);
		int exitCode = -1;
		const auto report = CheckJson(ini, {}, &exitCode);
		ASSERT_TRUE(report.is_object()) << ini;
		EXPECT_EQ(exitCode, 1);  // three of the mistakes are errors
		const auto& findings = report["findings"];
		EXPECT_EQ(findings.size(), expected.size()) << findings.dump(1);
		for (const auto& want : expected) {
			const auto& m = *want.mistake;
			SCOPED_TRACE(fmt::format("{} (line {})", m.name, want.line));
			// Collected rather than stopped at the first match, so that a mistake reported twice
			// on its line fails as well as one not reported.
			std::vector<Json> atLine;
			for (const auto& finding : findings)
				if (finding["line"] == want.line)
					atLine.push_back(finding);
			ASSERT_EQ(atLine.size(), 1u) << findings.dump(1);
			const auto& finding = atLine.front();
			EXPECT_EQ(finding["severity"], m.severity);
			EXPECT_EQ(Nullable(finding["section"]), m.section ? m.section : "(none)");
			EXPECT_EQ(Nullable(finding["key"]), m.key ? m.key : "(none)");
			// Appended piece by piece: GCC 12 warns falsely on a literal + std::string at -O3.
			auto text = finding["text"].get<std::string>();
			// The hint is null when the finding has none, and then the text is searched alone.
			if (!finding["hint"].is_null())
				text.append("\n").append(finding["hint"].get<std::string>());
			EXPECT_NE(text.find(m.text), std::string::npos) << text;
		}
		// The errors are the two keyword filters and the effect without its chance, all in
		// Location36. The other findings are warnings, so a new entry of severity "error" changes
		// the 3 here and in the line below.
		EXPECT_EQ(report["errors"], 3);
		EXPECT_EQ(report["warnings"], expected.size() - 3);
	}

	// Warnings alone are 6; --strict makes them errors, 1; the same file without mistakes is 0.
	TEST(CheckWarnings, WarningsAloneHaveTheirOwnExitStatus)
	{
		// Both lists keep the entries without a severity, above all the version. The null test
		// also has to come first in each condition, because a string_view must not be built from a
		// null pointer.
		std::vector<const Mistake*> warnings, clean;
		for (const auto& mistake : Mistakes()) {
			// The three entries left out here are single lines without a header, so dropping them
			// moves no other line into a different section.
			if (!mistake.severity || std::string_view{ mistake.severity } == "warning")
				warnings.push_back(&mistake);
			// What remains is the version and Location90. Its 1e30 is harmless here: without
			// Location91 there is no second factor to take the product past a float.
			if (!mistake.severity || std::string_view{ mistake.name } == "the version")
				clean.push_back(&mistake);
		}
		// Assemble needs somewhere to put the expected findings, but this test looks only at
		// counts and exit statuses.
		std::vector<Expected> unused;
		const auto withWarnings = Assemble(warnings, unused);
		int code = -1;
		auto report = CheckJson(withWarnings, {}, &code);
		EXPECT_EQ(code, 6);
		EXPECT_EQ(report["errors"], 0);
		code = -1;
		// The same INI as in the run before, so only the option can account for the change from 6
		// to 1.
		report = CheckJson(withWarnings, { "--strict" }, &code);
		EXPECT_EQ(code, 1);
		EXPECT_EQ(report["strict"], true);
		code = -1;
		report = CheckJson(Assemble(clean, unused), {}, &code);
		EXPECT_EQ(code, 0) << report.dump(1);
		EXPECT_TRUE(report["findings"].empty()) << report.dump(1);
	}

	// The text form: each finding on its line, the section and key once, and the count.
	TEST(CheckWarnings, TheTextFormNamesFileLineSectionAndKey)
	{
		support::TempDir dir;
		const auto ini = dir.path() / "mine.ini";
		support::WriteFile(ini, "[Version]\nMajor = 2\n[Location10]\nRegexp = NPC Head \\[Head\\]\nMultipler = 4.0\n"
								"KeywordInclude = A: ActorTypeNPC\n");
		const auto result = Sim({ "check", ini.string() });
		EXPECT_EQ(result.exitCode, 1) << result.Describe();
		const auto name = ini.string();
		EXPECT_NE(result.out.find(name + ":5: warning: [Location10] Multipler is not a key of a location rule, so the game "
									 "ignores it (did you mean Multiplier?)\n"),
			std::string::npos)
			<< result.out;
		// The game's message unchanged, the hint on its own line below it.
		EXPECT_NE(result.out.find(name + ":6: [Location10] KeywordInclude: Invalid keyword format. Expecting 1 of ':' but "
									 "found 0. (A:)\n    a blank after the colon ends the filter there"),
			std::string::npos)
			<< result.out;
		// One of each also fixes the singular words, "1 error, 1 warning", and the error alone
		// decides the closing words about start-up.
		EXPECT_NE(result.out.find(name + ": 1 error, 1 warning; the game would stop at start-up at the first error.\n"),
			std::string::npos)
			<< result.out;
	}

	// The summary names the rules in their order up to 40; a longer file's line names the first
	// 40 and counts the rest, which --json lists.
	TEST(CheckWarnings, TheSummaryNamesAtMostFortyRules)
	{
		support::TempDir dir;
		const auto ini = dir.path() / "many.ini";
		// 40 is the last count listed in full, 41 the first that is cut, ending in "and 1 more",
		// and 1000 a long file, ending in "and 960 more".
		for (const int count : { 40, 41, 1000 }) {
			SCOPED_TRACE(count);
			std::string text = "[Version]\nMajor = 2\n";
			for (int i = 1; i <= count; ++i)
				text += "[Location" + std::to_string(i) + "]\nRegexp = NPC Head \\[Head\\]\n";
			support::WriteFile(ini, text);
			const auto result = Sim({ "check", ini.string() });
			EXPECT_EQ(result.exitCode, 0) << result.Describe();
			// The path followed by a colon and a blank marks the summary, since a finding has its
			// line number right after the colon. The search runs from the end, and cutting there
			// keeps the checks below from matching anything printed earlier.
			const auto summary = result.out.substr(result.out.rfind(ini.string() + ": "));
			EXPECT_NE(summary.find(std::to_string(count) + " location rules, tried in this order: Location1, Location2, "),
				std::string::npos)
				<< summary;
			EXPECT_NE(summary.find(", Location40"), std::string::npos) << summary;
			// Holds for all three counts: at 40 there is no such rule, and above that it must be
			// among those only counted.
			EXPECT_EQ(summary.find("Location41"), std::string::npos) << summary;
			const auto more = count > 40 ? " and " + std::to_string(count - 40) + " more (--json lists them all)\n" : "\n";
			// Checked at the very end of the output, so nothing may follow the list: a bare
			// newline at 40, the count of the rest and the pointer to --json above it.
			EXPECT_TRUE(summary.ends_with("Location40" + more)) << summary;
			if (count == 1000) {
				EXPECT_EQ(CheckJson(text, {}, nullptr)["rules"].size(), 1000u);
			}
		}
	}

	// What the mod author starts from must not warn: the shipped INI and the examples' own.
	TEST(CheckWarnings, TheShippedIniAndTheExamplesGiveNone)
	{
		// An exit status of 0 already rules out errors and warnings, which give 1 and 6. The
		// summary is checked too, so that the printed counts must agree with it.
		for (const char* file : { "Tarsivel.ini", "scenarios/features.ini" }) {
			const auto result = Sim({ "check", DataFile(file) });
			EXPECT_EQ(result.exitCode, 0) << result.Describe();
			EXPECT_NE(result.out.find(": 0 errors, 0 warnings; "), std::string::npos) << result.out;
		}
	}
}
