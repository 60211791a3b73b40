// Location rules: which sections are rules, their order, their fields, and the
// list keys (keywords, races, effects) walked in the reader's order.
#include <gtest/gtest.h>

#include "Helpers.h"

namespace
{
	using config_test::Current;
	using config_test::OneRule;
	using config_test::ParseClean;
	using config_test::SettingsTest;

	// Adds nothing to the fixture; it only gives these tests a suite name of their own.
	class Rules : public SettingsTest
	{
	};

	// Reads the global rule list, so it shows the state left by the latest parse.
	[[nodiscard]] std::vector<std::string> RuleNames()
	{
		std::vector<std::string> names;
		for (const auto& r : Settings::LocationRules)
			names.push_back(r.name);
		return names;
	}

	// An empty list of names means that none of the sections may become a rule.
	struct OrderCase
	{
		const char* sections;
		std::vector<std::string> names;
	};

	TEST_F(Rules, SectionsBecomeRulesInNumberOrder)
	{
		// Sorting by text would put Location10 before Location2, so the first row proves that the
		// number is compared. In the third row each name breaks the form in one way: letter case,
		// no digits, a letter after the digits, a prefix, or a blank before the digits. Zero is a
		// valid number.
		const OrderCase cases[] = {
			{ "[Location10]\n[Location2]\n[Location1]\n", { "Location1", "Location2", "Location10" } },
			// Equal numbers keep the reader's order (by name): 01 before 1; 007 is 7.
			{ "[Location1]\n[Location007]\n[Location01]\n[Location3]\n", { "Location01", "Location1", "Location3", "Location007" } },
			{ "[location3]\n[Location]\n[Location3a]\n[MyLocation3]\n[LOCATION4]\n[Location 5]\n", {} },
			{ "[Experience]\n[Location0]\n[Settings]\n", { "Location0" } },
			// Beyond 32 bits the number saturates, and still sorts last.
			{ "[Location99999999999]\n[Location5]\n", { "Location5", "Location99999999999" } },
		};
		for (const auto& c : cases) {
			// Each row parses into the same global list, so rules kept from the row before would
			// show up as extra names.
			ParseClean(Current(c.sections));
			EXPECT_EQ(RuleNames(), c.names) << c.sections;
		}
	}

	TEST_F(Rules, DefaultsOfAnEmptySection)
	{
		const auto& r = OneRule("");
		EXPECT_EQ(r.name, "Location1");
		EXPECT_TRUE(r.Regexp.empty());
		EXPECT_FALSE(r.Continue);
		EXPECT_EQ(r.Multiplier, 1.0F);
		EXPECT_EQ(r.Difficulty, 1.0F);
		EXPECT_FALSE(r.Deflect);
		EXPECT_EQ(r.SuccessChance, 100);
		EXPECT_EQ(r.SuccessHPFactor, 0.0F);
		EXPECT_TRUE(r.SuccessHPFactorCap);
		EXPECT_EQ(r.FloatingColorEnemy, 0xFF8000);
		EXPECT_EQ(r.FloatingColorSelf, 0xFF4040);
		EXPECT_EQ(r.FloatingTextSize, 24);
		EXPECT_TRUE(r.Message.empty());
		EXPECT_TRUE(r.MessageFloating.empty());
		EXPECT_TRUE(r.HitSound.empty());
		EXPECT_TRUE(r.ImpactData.empty());
		EXPECT_TRUE(r.UsePerkCondition.empty());
		EXPECT_TRUE(r.effects.empty());
		EXPECT_EQ(r.perkCondition, nullptr);
		// The target and the shooter must start out alike. Sex -1 is the value for "not set", as 0
		// and 1 are both real answers.
		for (const auto* block : { &r.target, &r.shooter }) {
			EXPECT_EQ(block->AmmoType, 0);
			EXPECT_EQ(block->Sex, -1);
			EXPECT_TRUE(block->EditorID.empty());
			EXPECT_TRUE(block->KeywordInclude.empty());
			EXPECT_TRUE(block->KeywordExclude.empty());
			EXPECT_TRUE(block->RaceInclude.empty());
			EXPECT_TRUE(block->RaceExclude.empty());
		}
	}

	TEST_F(Rules, FieldsFromTheirKeys)
	{
		// Each value given here differs from its default, so a key that is not read leaves the
		// default behind and fails its check.
		const auto& r = OneRule(
			"Regexp = NPC Head.*\nContinue = true\nMultiplier = 2.5\nDeflect = yes\nSuccessChance = 40\n"
			"SuccessHPFactor = 50\nSuccessHPFactorCap = off\nFloatingColorEnemy = 0x00FF00\nFloatingColorSelf = 255\n"
			"FloatingTextSize = 30\nMessage = Headshot!\nMessageFloating = Crit\nHitSound = UISkillIncrease\n"
			"ImpactData = BloodImpact\nUsePerkCondition = Deadeye\nEditorID = Bandit.*\nShooterEditorID = Player\n"
			"AmmoType = 2\n");
		EXPECT_TRUE(r.Regexp.Matches("NPC Head [Head]"));
		EXPECT_FALSE(r.Regexp.Matches("NPC Neck [Neck]"));
		EXPECT_TRUE(r.Continue);
		EXPECT_EQ(r.Multiplier, 2.5F);
		EXPECT_EQ(r.Difficulty, 2.5F);  // missing: the Multiplier
		EXPECT_TRUE(r.Deflect);
		EXPECT_EQ(r.SuccessChance, 40);
		// The file holds a percentage and the field a fraction: 50 becomes 0.5.
		EXPECT_EQ(r.SuccessHPFactor, 0.5F);
		EXPECT_FALSE(r.SuccessHPFactorCap);
		// Colours are read with a 0x prefix as hexadecimal and without one as decimal, hence the
		// plain 255 below.
		EXPECT_EQ(r.FloatingColorEnemy, 0x00FF00);
		EXPECT_EQ(r.FloatingColorSelf, 255);
		EXPECT_EQ(r.FloatingTextSize, 30);
		EXPECT_EQ(r.Message, "Headshot!");
		EXPECT_EQ(r.MessageFloating, "Crit");
		EXPECT_EQ(r.HitSound, "UISkillIncrease");
		EXPECT_EQ(r.ImpactData, "BloodImpact");
		EXPECT_EQ(r.UsePerkCondition, "Deadeye");
		EXPECT_TRUE(r.target.EditorID.Matches("BanditMissile"));
		EXPECT_TRUE(r.shooter.EditorID.Matches("Player"));
		EXPECT_FALSE(r.shooter.EditorID.Matches("BanditMissile"));
		// AmmoType is shared by both blocks.
		EXPECT_EQ(r.target.AmmoType, 2);
		EXPECT_EQ(r.shooter.AmmoType, 2);
	}

	TEST_F(Rules, ValueRulesAndKeyNames)
	{
		// The fallback runs one way only: Difficulty takes over the Multiplier, but a Difficulty
		// given alone leaves the Multiplier at 1.
		EXPECT_EQ(OneRule("Difficulty = 3\n").Multiplier, 1.0F);
		EXPECT_EQ(OneRule("Difficulty = 3\n").Difficulty, 3.0F);
		// An unreadable Difficulty counts as missing, so it falls back to the Multiplier of 2 and
		// not to 1.
		EXPECT_EQ(OneRule("Multiplier = 2\nDifficulty = junk\n").Difficulty, 2.0F);
		// The # form is not read as a number, so the default colour stays.
		EXPECT_EQ(OneRule("FloatingColorEnemy = #00FF00\n").FloatingColorEnemy, 0xFF8000);
		// For a key that holds a single value the first line wins; list keys such as
		// KeywordInclude below collect every line instead.
		EXPECT_EQ(OneRule("Multiplier = 2\nMultiplier = 3\n").Multiplier, 2.0F);
		EXPECT_EQ(OneRule("multiplier = 4\n").Multiplier, 4.0F);  // single keys: any case
		EXPECT_TRUE(OneRule("Regexp =\n").Regexp.empty());

		const auto& r = OneRule("KeywordInclude = A:X\nKeywordInclude = A:Y\nkeywordinclude = A:Z\nKeywordInclude =\n"
								"RaceInclude =\nRaceExclude = Nord.*\nRaceExclude = Dark.*\n");
		ASSERT_EQ(r.target.KeywordInclude.size(), 2u);  // lower case is no list key; empty adds nothing
		EXPECT_EQ(r.target.KeywordInclude[0].filters[0].terms[0].text, "X");
		EXPECT_EQ(r.target.KeywordInclude[1].filters[0].terms[0].text, "Y");
		EXPECT_TRUE(r.target.RaceInclude.empty());
		ASSERT_EQ(r.target.RaceExclude.size(), 2u);
		EXPECT_TRUE(r.target.RaceExclude[0].Matches("NordRace"));
		EXPECT_TRUE(r.target.RaceExclude[1].Matches("DarkElfRace"));
		EXPECT_TRUE(r.shooter.RaceExclude.empty());
	}

	TEST_F(Rules, ShooterKeysFillTheShooterBlock)
	{
		// The same kinds of key with the Shooter prefix. The target block is checked too, because
		// a value stored in the wrong block would otherwise go unnoticed.
		const auto& r = OneRule("ShooterKeywordInclude = A:ActorTypeNPC\nShooterKeywordExclude = E:ArmorHelmet\n"
								"ShooterRaceInclude = NordRace\nShooterRaceExclude = .*Vampire\nShooterSex = F\n");
		EXPECT_TRUE(r.target.KeywordInclude.empty());
		EXPECT_TRUE(r.target.KeywordExclude.empty());
		EXPECT_TRUE(r.target.RaceInclude.empty());
		EXPECT_TRUE(r.target.RaceExclude.empty());
		EXPECT_EQ(r.target.Sex, -1);
		ASSERT_EQ(r.shooter.KeywordInclude.size(), 1u);
		ASSERT_EQ(r.shooter.KeywordExclude.size(), 1u);
		// The letter before the colon selects the filter type; E stands for Armor.
		EXPECT_EQ(r.shooter.KeywordExclude[0].filters[0].type, Settings::FilterType::Armor);
		ASSERT_EQ(r.shooter.RaceInclude.size(), 1u);
		ASSERT_EQ(r.shooter.RaceExclude.size(), 1u);
		EXPECT_EQ(r.shooter.Sex, 1);
	}

	struct SexCase
	{
		const char* line;
		std::int32_t sex;
	};

	TEST_F(Rules, SexLetters)
	{
		// Three outcomes: a missing or blank value gives -1, a lone M in either case gives 0, and
		// whatever else is written gives 1. "Male" gives 1 because the whole value is compared and
		// not its first letter, and "0" gives 1 because it is not read as a number.
		const SexCase cases[] = {
			{ "", -1 }, { "Sex =\n", -1 }, { "Sex = M\n", 0 }, { "Sex = m\n", 0 }, { "Sex = F\n", 1 },
			{ "Sex = f\n", 1 }, { "Sex = Male\n", 1 }, { "Sex = 0\n", 1 }, { "Sex = X\n", 1 },
		};
		for (const auto& c : cases)
			EXPECT_EQ(OneRule(c.line).target.Sex, c.sex) << c.line;
	}

	struct EffectCase
	{
		const char* lines;
		std::vector<Settings::LocationEffect> effects;
	};

	// Turns a list into text such as "{SomeSpell, 50} ", so a failed comparison prints both lists
	// in readable form.
	[[nodiscard]] std::string Describe(const std::vector<Settings::LocationEffect>& effects)
	{
		std::string s;
		for (const auto& e : effects)
			s += "{" + e.name + ", " + std::to_string(e.chance) + "} ";
		return s;
	}

	TEST_F(Rules, EffectsOneLineAndPositional)
	{
		// The first piece of an Effect value is always the chance, so "SomeSpell 50%" gives the
		// name "50" and chance 0. EffectName and EffectChance each count their own positions. In
		// the row with SpellZ the Effect lines make positions 0 and 1 first, then the name and the
		// chance overwrite position 0, leaving SpellY 5 and SpellZ 60. Applied in file order, the
		// same lines would leave three entries.
		const EffectCase cases[] = {
			{ "Effect = 50% SomeSpell\n", { { "SomeSpell", 50 } } },
			{ "Effect = 50%SomeSpell\n", { { "SomeSpell", 50 } } },
			{ "Effect = 50 SomeSpell\n", { { "SomeSpell", 50 } } },
			{ "Effect = SomeSpell 50%\n", { { "50", 0 } } },
			{ "Effect = 25x% Spell\n", { { "Spell", 25 } } },
			{ "Effect = 10% A\nEffect = 20% B\n", { { "A", 10 }, { "B", 20 } } },
			{ "EffectName = SpellA\nEffectChance = 30\n", { { "SpellA", 30 } } },
			{ "EffectChance = 30\nEffectName = SpellA\n", { { "SpellA", 30 } } },
			{ "EffectName = SpellA\nEffectName = SpellB\nEffectChance = 30\n", { { "SpellA", 30 }, { "SpellB", 0 } } },
			{ "EffectChance = 30\nEffectChance = 40\nEffectName = SpellA\n", { { "SpellA", 30 }, { "", 40 } } },
			{ "EffectChance = 12abc\nEffectName = S\n", { { "S", 12 } } },
			// The positional keys address positions from the start, overwriting Effect entries.
			{ "Effect = 50% SpellX\nEffectName = SpellY\n", { { "SpellY", 50 } } },
			{ "EffectName = SpellY\nEffect = 50% SpellX\nEffect = 60% SpellZ\nEffectChance = 5\n",
				{ { "SpellY", 5 }, { "SpellZ", 60 } } },
			// Key names are compared exactly in the walk.
			{ "effect = 50% Spell\neffectname = X\nEFFECTCHANCE = 1\n", {} },
		};
		for (const auto& c : cases) {
			const auto& r = OneRule(c.lines);
			EXPECT_EQ(Describe(r.effects), Describe(c.effects)) << c.lines;
		}
	}

	TEST_F(Rules, EffectValueErrors)
	{
		// A valid value splits at blanks and percent signs into exactly two pieces. "%50
		// SomeSpell" gives three, as the empty piece before the first delimiter is kept; "50%"
		// gives one, as the empty last piece is dropped; and a value of blanks gives a single
		// empty piece.
		for (const char* bad : { "%50 SomeSpell", "50% Some Spell", "100", "", "50%", "   " }) {
			// A new rule for each value, so the check for no effects at the end cannot be upset by
			// an earlier one.
			Settings::LocationRule rule;
			const auto error = Settings::TryParseLocationEffect(rule, bad);
			ASSERT_TRUE(error) << '"' << bad << '"';
			EXPECT_EQ(error->kind, Settings::ErrorKind::EffectFormat);
			EXPECT_EQ(error->message, "Invalid effect format");
			// A refused value must leave the rule untouched, with no half-filled entry.
			EXPECT_TRUE(rule.effects.empty());
		}
	}
}
