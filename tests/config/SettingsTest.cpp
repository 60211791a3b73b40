// Reading Tarsivel.ini into the global options: the version gate, the reader's
// syntax (BOM, case, duplicates, comments), and errors as values with lines.
#include <gtest/gtest.h>

#include <limits>

#include <fmt/format.h>

#include "Helpers.h"
#include "SettingsInternal.h"

namespace
{
	using config_test::Current;
	using config_test::ParseAll;
	using config_test::ParseClean;
	using config_test::SettingsTest;
	using Settings::ErrorKind;

	// Feeds INI texts to the settings reader and checks the global options, the location rules and
	// the errors that come back as values. The tests share those globals, and a parse takes the
	// values it finds as its defaults, so the state has to be reset wherever a text must start
	// clean. The version gate comes first, then the options and the rules; errors gather in a sink
	// whose limit decides whether parsing goes on. The IniLines tests cover the index that maps a
	// section, key and occurrence to a line.
	class Options : public SettingsTest
	{
	};

	TEST_F(Options, DefaultsWhenTheSectionsAreMissing)
	{
		ParseClean(Current(""));
		EXPECT_TRUE(Settings::Options.EnableLocationMultiplier);
		EXPECT_TRUE(Settings::Options.EnableDifficultyBonus);
		EXPECT_EQ(Settings::Options.ShotDifficultyTimeFactor, 1.0F);
		EXPECT_EQ(Settings::Options.ShotDifficultyDistFactor, 1.0F);
		EXPECT_EQ(Settings::Options.ShotDifficultyMoveFactor, 1.0F);
		EXPECT_EQ(Settings::Options.ShotDifficultyMax, 15.0F);
		EXPECT_EQ(Settings::Options.ShotDifficultyReportMin, 1.1F);
		EXPECT_TRUE(Settings::Options.DebugNotification);
		EXPECT_TRUE(Settings::Options.PlayerHitNotification);
		EXPECT_TRUE(Settings::Options.PlayerHitSound);
		EXPECT_EQ(Settings::Options.HitNotificationMode, 1);
		EXPECT_EQ(Settings::Options.EXPNotificationMode, 2);
		EXPECT_TRUE(Settings::Options.HitEffectNotification);
		EXPECT_FALSE(Settings::Options.NPCHitNotification);
		EXPECT_FALSE(Settings::Options.IgnoreHitboxCheck);
		EXPECT_TRUE(Settings::Options.LocationExclude.Matches(""));  // the regex "" matches the empty name only
		EXPECT_FALSE(Settings::Options.LocationExclude.Matches("NPC Head [Head]"));
		EXPECT_TRUE(Settings::Options.PlayerNodeInclude.Matches("NPC Head [Head]"));
		// Held as a fraction, while the file gives a percentage: 25 in the INI would be 0.25 here.
		EXPECT_EQ(Settings::Options.HPFactor, 0.25F);
		EXPECT_TRUE(Settings::Options.HPFactorCap);
		EXPECT_TRUE(Settings::Options.AmplifyEnchantment);
		EXPECT_EQ(Settings::Options.FloatingTextOffsetX, 0.0F);
		EXPECT_EQ(Settings::Options.FloatingTextOffsetY, 0.04F);
		EXPECT_TRUE(Settings::LocationRules.empty());
	}

	// One INI text and the option it is about. The option is a pointer into the globals, so the
	// loop reads the value left by the parse.
	struct BoolOption
	{
		const char* ini;
		bool* option;
		bool expected;
	};

	TEST_F(Options, BooleansByTheValueRule)
	{
		// Several spellings count, in either case: off, false, n, F, 0 and No all give false.
		// Other text falls back to the option's default, so "maybe" gives true for
		// DebugNotification and false for NPCHitNotification.
		const BoolOption cases[] = {
			{ "[Settings]\nDebugNotification = off", &Settings::Options.DebugNotification, false },
			{ "[Settings]\nDebugNotification = on", &Settings::Options.DebugNotification, true },
			{ "[Settings]\nDebugNotification = maybe", &Settings::Options.DebugNotification, true },
			{ "[Settings]\nNPCHitNotification = yes", &Settings::Options.NPCHitNotification, true },
			{ "[Settings]\nNPCHitNotification = maybe", &Settings::Options.NPCHitNotification, false },
			{ "[Settings]\nIgnoreHitboxCheck = 1", &Settings::Options.IgnoreHitboxCheck, true },
			{ "[Settings]\nHPFactorCap = false", &Settings::Options.HPFactorCap, false },
			{ "[Settings]\nAmplifyEnchantment = n", &Settings::Options.AmplifyEnchantment, false },
			{ "[Settings]\nPlayerHitSound = F", &Settings::Options.PlayerHitSound, false },
			{ "[Settings]\nHitEffectNotification = 0", &Settings::Options.HitEffectNotification, false },
			{ "[Settings]\nPlayerHitNotification = No", &Settings::Options.PlayerHitNotification, false },
			{ "[Experience]\nEnableLocationMultiplier = false", &Settings::Options.EnableLocationMultiplier, false },
			{ "[Experience]\nEnableDifficultyBonus = OFF", &Settings::Options.EnableDifficultyBonus, false },
			// Keys of another section are not read.
			{ "[Experience]\nDebugNotification = off", &Settings::Options.DebugNotification, true },
		};
		for (const auto& c : cases) {
			// A row must start from the defaults and not from the row before: NPCHitNotification =
			// yes leaves true, and the next row, with maybe, expects false.
			ParseClean(Current(c.ini));
			EXPECT_EQ(*c.option, c.expected) << c.ini;
		}
	}

	// A row sets one of the two pointers, and the null one tells the loop which type to compare. A
	// double holds each 32-bit integer and each float exactly, so it serves both.
	struct NumberOption
	{
		const char* ini;
		std::int32_t* intOption;
		float* realOption;
		double expected;
	};

	TEST_F(Options, NumbersByTheValueRules)
	{
		// Integers may be hexadecimal and stop at the largest 32-bit value: 9999999999 gives
		// 2147483647. A value must be a number to its end, so "2 ; both" is not 2 with a comment
		// but unreadable, and the default 1 stands. HPFactor is divided by 100 on the way in: 50
		// gives 0.5 and -10 gives -0.1, while an empty or unreadable value leaves 0.25.
		const NumberOption cases[] = {
			{ "[Settings]\nHitNotificationMode = 0x3", &Settings::Options.HitNotificationMode, nullptr, 3 },
			{ "[Settings]\nHitNotificationMode = three", &Settings::Options.HitNotificationMode, nullptr, 1 },
			{ "[Settings]\nHitNotificationMode = 2 ; both", &Settings::Options.HitNotificationMode, nullptr, 1 },
			{ "[Settings]\nEXPNotificationMode = 0", &Settings::Options.EXPNotificationMode, nullptr, 0 },
			{ "[Settings]\nEXPNotificationMode = 9999999999", &Settings::Options.EXPNotificationMode, nullptr, 2147483647 },
			{ "[Settings]\nHPFactor = 50", nullptr, &Settings::Options.HPFactor, 0.5F },
			{ "[Settings]\nHPFactor = -10", nullptr, &Settings::Options.HPFactor, -0.1F },
			{ "[Settings]\nHPFactor =", nullptr, &Settings::Options.HPFactor, 0.25F },
			{ "[Settings]\nHPFactor = lots", nullptr, &Settings::Options.HPFactor, 0.25F },
			// Past a float, as the reals are: infinity, not an undefined conversion.
			{ "[Settings]\nHPFactor = 1e300", nullptr, &Settings::Options.HPFactor, std::numeric_limits<double>::infinity() },
			{ "[Settings]\nFloatingTextOffsetY = -0.5", nullptr, &Settings::Options.FloatingTextOffsetY, -0.5F },
			{ "[Settings]\nFloatingTextOffsetX = 0.1.2", nullptr, &Settings::Options.FloatingTextOffsetX, 0.0F },
			{ "[Experience]\nShotDifficultyMax = 1e1", nullptr, &Settings::Options.ShotDifficultyMax, 10.0F },
			{ "[Experience]\nShotDifficultyReportMin = 2", nullptr, &Settings::Options.ShotDifficultyReportMin, 2.0F },
			{ "[Experience]\nShotDifficultyTimeFactor = 0.5", nullptr, &Settings::Options.ShotDifficultyTimeFactor, 0.5F },
			{ "[Experience]\nShotDifficultyDistFactor = x", nullptr, &Settings::Options.ShotDifficultyDistFactor, 1.0F },
			{ "[Experience]\nShotDifficultyMoveFactor = 3", nullptr, &Settings::Options.ShotDifficultyMoveFactor, 3.0F },
		};
		for (const auto& c : cases) {
			ParseClean(Current(c.ini));
			// The real comparison allows a few units in the last place, since a division by 100
			// may round differently from the literal. Equal infinities pass it too.
			if (c.intOption)
				EXPECT_EQ(*c.intOption, static_cast<std::int32_t>(c.expected)) << c.ini;
			else
				EXPECT_FLOAT_EQ(*c.realOption, static_cast<float>(c.expected)) << c.ini;
		}
	}

	TEST_F(Options, ReaderSyntax)
	{
		// Lower-case section and key names are found.
		ParseClean(Current("[settings]\ndebugnotification = off\nhitnotificationmode = 2\n"));
		EXPECT_FALSE(Settings::Options.DebugNotification);
		EXPECT_EQ(Settings::Options.HitNotificationMode, 2);

		// The first of two entries counts, also across two blocks of one section.
		ParseClean(Current("[Settings]\nHitNotificationMode = 3\nHitNotificationMode = 2\n"));
		EXPECT_EQ(Settings::Options.HitNotificationMode, 3);
		// [SETTINGS] reopens the section that [Settings] began, so its 2 is a second entry for the
		// same key and loses to the 3.
		ParseClean(Current("[Settings]\nHitNotificationMode = 3\n[Experience]\n[SETTINGS]\nHitNotificationMode = 2\n"));
		EXPECT_EQ(Settings::Options.HitNotificationMode, 3);

		// Comments, blank lines and lines without '=' are ignored; quotes stay in the value.
		ParseClean(Current("; a comment\n# another\n\n[Settings]\nnonsense line\n  DebugNotification  =  off  \n"
						   "PlayerNodeInclude = \"NPC.*\"\n"));
		EXPECT_FALSE(Settings::Options.DebugNotification);
		// The quotes become part of the regular expression, so a node name matches only if it has
		// them too.
		EXPECT_TRUE(Settings::Options.PlayerNodeInclude.Matches("\"NPC Head\""));
		EXPECT_FALSE(Settings::Options.PlayerNodeInclude.Matches("NPC Head"));

		// A byte-order mark and Windows line ends change nothing.
		ParseClean("\xEF\xBB\xBF[Version]\r\nMajor = 2\r\n[Settings]\r\nDebugNotification = off\r\n");
		// The text brings its own [Version] section so that the byte-order mark is at its very
		// start. The option's default is true, so false means the key was read.
		EXPECT_FALSE(Settings::Options.DebugNotification);
	}

	// Parse reads each option with its current value as the default: a second text without
	// the keys keeps what the first set, the percentage and the node patterns as well.
	TEST_F(Options, AMissingKeyKeepsTheCurrentValue)
	{
		const std::string first = "[Experience]\nShotDifficultyMax = 3\n[Settings]\nDebugNotification = off\n"
		                          "HitNotificationMode = 2\nHPFactor = 50\nPlayerNodeInclude = NPC .*\nLocationExclude = Bow\n";
		// Reset once, before the loop: a reset between the two texts would wipe the values that
		// the second one is expected to keep.
		Settings::Reset();
		for (const auto& text : { first, std::string("[Experience]\n[Settings]\nHPFactor = lots\n") }) {
			Settings::ErrorSink sink;
			Settings::Parse(Current(text), sink);
			EXPECT_TRUE(sink.errors.empty()) << text;
		}
		EXPECT_EQ(Settings::Options.ShotDifficultyMax, 3.0F);
		EXPECT_FALSE(Settings::Options.DebugNotification);
		EXPECT_EQ(Settings::Options.HitNotificationMode, 2);
		// The kept value has to become a percentage again before it serves as the default: 0.5
		// handed over as it is and divided by 100 would give 0.005.
		EXPECT_EQ(Settings::Options.HPFactor, 0.5F);
		EXPECT_TRUE(Settings::Options.PlayerNodeInclude.Matches("NPC Head"));
		EXPECT_FALSE(Settings::Options.PlayerNodeInclude.Matches("Head"));
		EXPECT_TRUE(Settings::Options.LocationExclude.Matches("Bow"));
	}

	TEST_F(Options, NodePatternsAreCompiled)
	{
		ParseClean(Current("[Settings]\nLocationExclude = .*Weapon.*|SHIELD\nPlayerNodeInclude = NPC .*\n"));
		EXPECT_TRUE(Settings::Options.LocationExclude.Matches("WeaponBow"));
		EXPECT_TRUE(Settings::Options.LocationExclude.Matches("SHIELD"));
		EXPECT_FALSE(Settings::Options.LocationExclude.Matches(""));
		EXPECT_TRUE(Settings::Options.PlayerNodeInclude.Matches("NPC Head [Head]"));
		EXPECT_FALSE(Settings::Options.PlayerNodeInclude.Matches("Bip01"));
	}

	struct GateCase
	{
		std::string text;
		bool passes;
		std::string cause;  // the sentence after the old-version message
	};

	TEST_F(Options, VersionGate)
	{
		const std::string noSection = "The file has no [Version] section with Major = 2.";
		const std::string noMajor = "Its [Version] section has no Major = 2.";
		// A missing Major and an empty one share the sentence above, while a value that is there
		// but is not a whole number is quoted back.
		const auto notWhole = [](const char* text) {
			return fmt::format("Its [Version] Major = {} is not a whole number; this version reads Major = 2.", text);
		};
		// The gate asks for 2 or more, so 3 passes, and -3 is a whole number but too small. Of two
		// Major entries the first decides: 2 then 1 passes, 1 then 2 is refused with 1 in the
		// message. 0x2 is read as hexadecimal, while 0x has no digits.
		const GateCase cases[] = {
			{ "", false, noSection },  // with the [Settings] below: not empty
			{ "[Settings]\nDebugNotification = off\n", false, noSection },
			{ "[Version]\n", false, noMajor },
			{ "[Version]\nMajor =\n", false, noMajor },
			{ "[Version]\nMajor = 1\n", false, "Its [Version] Major is 1; this version reads Major = 2." },
			{ "[Version]\nMajor = 2.0\n", false, notWhole("2.0") },
			{ "[Version]\nMajor = 2a\n", false, notWhole("2a") },
			{ "[Version]\nMajor = 0x\n", false, notWhole("0x") },
			{ "[Version]\nMajor = 2 ; current\n", false, notWhole("2 ; current") },
			{ "[Version]\nMinor = 2\n", false, noMajor },
			{ "[Version]\nMajor = -3\n", false, "Its [Version] Major is -3; this version reads Major = 2." },
			{ "[Version]\nMajor = 2\n", true, "" },
			{ "[Version]\nMajor = 3\n", true, "" },
			{ "[Version]\nMajor = 0x2\n", true, "" },
			{ "[version]\nmajor = 2\n", true, "" },
			{ "\xEF\xBB\xBF[Version]\nMajor = 2\n", true, "" },
			{ "[Version]\nMajor = 2\nMajor = 1\n", true, "" },
			{ "[Version]\nMajor = 1\nMajor = 2\n", false, "Its [Version] Major is 1; this version reads Major = 2." },
		};
		for (const auto& c : cases) {
			// Options after the gate are read only when it passes.
			const auto errors = ParseAll(c.text + "[Settings]\nHitNotificationMode = 3\n");
			if (c.passes) {
				EXPECT_TRUE(errors.empty()) << c.text;
				EXPECT_EQ(Settings::Options.HitNotificationMode, 3) << c.text;
				continue;
			}
			ASSERT_EQ(errors.size(), 1u) << c.text;
			EXPECT_EQ(errors[0].kind, ErrorKind::OldVersion);
			// The game's message as it is, then what the file lacks.
			EXPECT_EQ(errors[0].message,
				"You are using an old version of the INI file. Please download the new version or read the mod "
				"description page on how to upgrade the INI to the new version before continuing. " + c.cause)
				<< c.text;
			// The appended text asks for 3; the default 1 shows that it was not read.
			EXPECT_EQ(Settings::Options.HitNotificationMode, 1) << c.text;
		}
	}

	TEST_F(Options, ErrorsCarryTheirPlaceAndParsingGoesOnForACheck)
	{
		const std::string text =
			"[Version]\n"                      // 1
			"Major = 2\n"                      // 2
			"[Settings]\n"                     // 3
			"LocationExclude = (\n"            // 4
			"HPFactor = 50\n"                  // 5
			"[Location2]\n"                    // 6
			"Regexp = NPC Head.*\n"            // 7
			"Effect = 50%\n"                   // 8
			"Effect = 50% Good\n"              // 9
			"Effect = Bad Effect Value\n"      // 10
			"[Location1]\n"                    // 11
			"; a comment = not a key\n"        // 12
			"KeywordInclude = A:X\n"           // 13
			"keywordinclude = ignored:x:y\n"   // 14 (not a keyword key: compared with case)
			"KeywordInclude = A:Foo:Bar\n"     // 15
			"RaceInclude = [\n";               // 16
		Settings::Reset();
		Settings::ErrorSink sink;
		Settings::Parse(text, sink);

		struct Expected
		{
			ErrorKind kind;
			const char* section;
			const char* key;
			std::size_t line;
		};
		// Rules are built in rule order: Location1 before Location2.
		const Expected expected[] = {
			{ ErrorKind::InvalidPattern, "Settings", "LocationExclude", 4 },
			{ ErrorKind::KeywordFormat, "Location1", "KeywordInclude", 15 },
			{ ErrorKind::InvalidPattern, "Location1", "RaceInclude", 16 },
			{ ErrorKind::EffectFormat, "Location2", "Effect", 8 },
			{ ErrorKind::EffectFormat, "Location2", "Effect", 10 },
		};
		ASSERT_EQ(sink.errors.size(), std::size(expected));
		for (std::size_t i = 0; i < std::size(expected); ++i) {
			EXPECT_EQ(sink.errors[i].kind, expected[i].kind) << i;
			EXPECT_EQ(sink.errors[i].section, expected[i].section) << i;
			EXPECT_EQ(sink.errors[i].key, expected[i].key) << i;
			EXPECT_EQ(sink.errors[i].line, expected[i].line) << i;
		}
		EXPECT_EQ(sink.errors[1].message, "Invalid keyword format. Expecting 1 of ':' but found 2. (A:Foo:Bar)");
		// A check goes on after an error: what follows is still read.
		EXPECT_EQ(Settings::Options.HPFactor, 0.5F);
		ASSERT_EQ(Settings::LocationRules.size(), 2u);
		EXPECT_EQ(Settings::LocationRules[1].effects.size(), 1u);

		// The load stops at the first error: nothing after it is read.
		Settings::Reset();
		Settings::ErrorSink first;
		// A limit of 1 makes the first error end the parse. Without the reset above, HPFactor
		// would still hold 0.5 from the parse before.
		first.limit = 1;
		Settings::Parse(text, first);
		ASSERT_EQ(first.errors.size(), 1u);
		EXPECT_EQ(first.errors[0].key, "LocationExclude");
		EXPECT_EQ(Settings::Options.HPFactor, 0.25F);
		EXPECT_TRUE(Settings::LocationRules.empty());
	}

	TEST_F(Options, MissingVersionPointsAtItsSectionOrNowhere)
	{
		auto errors = ParseAll("[Settings]\n[Version]\nMinor = 1\n");
		ASSERT_EQ(errors.size(), 1u);
		EXPECT_EQ(errors[0].line, 2u);
		errors = ParseAll("");
		ASSERT_EQ(errors.size(), 1u);
		EXPECT_EQ(errors[0].line, 0u);
	}
}

namespace
{
	using namespace std::string_literals;

	// Where sections and entries are, as the reader reads them: blanks of either kind around
	// names, names in any case, a section given twice, comments, and nothing past a NUL byte.
	TEST(IniLines, FindsSectionsAndEntriesWithTheReadersSyntax)
	{
		const auto text = "\xEF\xBB\xBF[Version]\n"  // 1
						  "Major = 2\n"               // 2
						  "\t[ Location1 ]\n"         // 3
						  "\tRegexp = A\n"            // 4: indented by a tab
						  "; Regexp = a comment\n"    // 5
						  "[location1]\n"             // 6
						  " \tREGEXP\t= B\r\n"        // 7
						  "Regexp\n"                  // 8: no '=', not an entry
						  "[Location2]\n"             // 9
						  "\0[Location3]\n"s;         // 10, after the NUL byte
		const auto lines = Settings::IndexIniLines(text);
		struct Case
		{
			const char* section;
			const char* key;
			// Counted from 0 over the whole section, its repeated headers included.
			std::size_t occurrence;
			// 0 stands for not found; real lines begin at 1.
			std::size_t line;
		};
		const Case cases[] = {
			{ "Version", "", 0, 1 },
			{ "VERSION", "major", 0, 2 },
			{ "Location1", "", 0, 3 },
			{ "Location1", "Regexp", 0, 4 },
			{ "LOCATION1", "regexp", 1, 7 },  // the second header of the name
			{ "Location1", "Regexp", 2, 0 },
			{ "Location2", "", 0, 9 },
			{ "Location2", "Regexp", 0, 0 },
			{ "Location3", "", 0, 0 },
			{ "Settings", "", 0, 0 },
		};
		for (const auto& c : cases)
			EXPECT_EQ(Settings::LineOf(lines, c.section, c.key, c.occurrence), c.line)
				<< c.section << " " << c.key << " " << c.occurrence;
		EXPECT_EQ(Settings::NulByteLine(text), 10u);
		EXPECT_EQ(Settings::NulByteLine("[Version]\nMajor = 2\n"), 0u);
	}

	// Errors name the line of an entry indented by a tab, as of one indented by blanks.
	TEST(IniLines, AnErrorInAKeyIndentedByATabNamesItsLine)
	{
		const auto errors = config_test::ParseAll("[Version]\n"             // 1
												  "Major = 2\n"             // 2
												  "[Location1]\n"           // 3
												  "  Effect = 50 Good\n"    // 4
												  "\tEffect = Bad Effect Value\n"  // 5
												  "\t KeywordInclude = A:X:Y\n");  // 6
		ASSERT_EQ(errors.size(), 2u);
		for (const auto& error : errors)
			EXPECT_EQ(error.line, error.key == "Effect" ? 5u : 6u) << error.key;
	}
}
