// The keys of each section, in the order the game reads them.
#include "IniKeys.h"

#include <algorithm>
#include <vector>

#include "IniText.h"

namespace scenario::detail
{
	namespace
	{
		using K = ValueKind;

		// The fallback stays empty because JudgeValue says nothing about a kMajor value, so no
		// text ever quotes it.
		constexpr KeyInfo kVersionKeys[] = { { "Major", K::kMajor, "" } };

		constexpr KeyInfo kExperienceKeys[] = {
			{ "EnableLocationMultiplier", K::kBool, "true" },
			{ "EnableDifficultyBonus", K::kBool, "true" },
			{ "ShotDifficultyTimeFactor", K::kReal, "1.0" },
			{ "ShotDifficultyDistFactor", K::kReal, "1.0" },
			{ "ShotDifficultyMoveFactor", K::kReal, "1.0" },
			{ "ShotDifficultyMax", K::kReal, "15.0" },
			{ "ShotDifficultyReportMin", K::kReal, "1.1" },
		};

		constexpr KeyInfo kSettingsKeys[] = {
			{ "DebugNotification", K::kBool, "true" },
			{ "PlayerHitNotification", K::kBool, "true" },
			{ "PlayerHitSound", K::kBool, "true" },
			{ "HitNotificationMode", K::kInt, "1" },
			{ "EXPNotificationMode", K::kInt, "2" },
			{ "HitEffectNotification", K::kBool, "true" },
			{ "NPCHitNotification", K::kBool, "false" },
			{ "IgnoreHitboxCheck", K::kBool, "false" },
			{ "LocationExclude", K::kPattern, "" },
			{ "PlayerNodeInclude", K::kPattern, ".*" },
			{ "HPFactor", K::kReal, "25" },
			{ "HPFactorCap", K::kBool, "true" },
			{ "AmplifyEnchantment", K::kBool, "true" },
			{ "FloatingTextOffsetX", K::kReal, "0.0" },
			{ "FloatingTextOffsetY", K::kReal, "0.04" },
		};

		// Difficulty's fallback is words, not a number, and FallsBack gives it a sentence of its
		// own. Each `lost` text is the tail of a sentence that Entry builds after "the game
		// ignores it, ", so it has to start with "so". Table order matters to Nearest, where the
		// earlier of two equally close names wins.
		constexpr KeyInfo kRuleKeys[] = {
			{ "Continue", K::kBool, "false" },
			{ "Multiplier", K::kReal, "1.0" },
			{ "Difficulty", K::kReal, "the rule's Multiplier" },
			{ "SuccessHPFactor", K::kReal, "0" },
			{ "SuccessChance", K::kChance, "100" },
			{ "SuccessHPFactorCap", K::kBool, "true" },
			{ "FloatingColorEnemy", K::kColour, "0xFF8000" },
			{ "FloatingColorSelf", K::kColour, "0xFF4040" },
			{ "FloatingTextSize", K::kInt, "24" },
			{ "Deflect", K::kBool, "false" },
			{ "ImpactData", K::kText, "" },
			{ "Message", K::kText, "" },
			{ "MessageFloating", K::kText, "" },
			{ "HitSound", K::kText, "" },
			{ "Regexp", K::kPattern, "" },
			{ "UsePerkCondition", K::kText, "" },
			{ "Sex", K::kSex, "" },
			{ "ShooterSex", K::kSex, "" },
			{ "EditorID", K::kPattern, "" },
			{ "AmmoType", K::kAmmo, "0" },
			{ "ShooterEditorID", K::kPattern, "" },
			{ "Effect", K::kEffect, "", true, "so this effect is not added" },
			{ "EffectName", K::kEffectName, "", true, "so it names no effect" },
			{ "EffectChance", K::kEffectChance, "", true, "so it sets no effect's chance" },
			{ "KeywordInclude", K::kKeywords, "", true, "so the rule does not require these keywords of the target" },
			{ "KeywordExclude", K::kKeywords, "", true, "so the rule does not exclude targets with these keywords" },
			{ "ShooterKeywordInclude", K::kKeywords, "", true, "so the rule does not require these keywords of the shooter" },
			{ "ShooterKeywordExclude", K::kKeywords, "", true, "so the rule does not exclude shooters with these keywords" },
			{ "RaceInclude", K::kRaces, "", true, "so the rule does not require this race of the target" },
			{ "RaceExclude", K::kRaces, "", true, "so the rule does not exclude targets of this race" },
			{ "ShooterRaceInclude", K::kRaces, "", true, "so the rule does not require this race of the shooter" },
			{ "ShooterRaceExclude", K::kRaces, "", true, "so the rule does not exclude shooters of this race" },
		};

		// Location followed by decimal digits, with that letter case.
		bool IsRuleName(std::string_view name)
		{
			constexpr std::string_view prefix = "Location";
			// The size test is what rejects a bare "Location": the digit search would start at its
			// end, find nothing wrong and let it pass. "Location10" is a rule name, while
			// "location10" and "Location1a" are not.
			return name.size() > prefix.size() && name.starts_with(prefix) &&
			       name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
		}
	}

	// The spans view constant tables that live as long as the program, so the pointers FindKey
	// takes from them stay valid.
	std::span<const KeyInfo> KeysOf(SectionKind kind)
	{
		switch (kind) {
		case SectionKind::kVersion: return kVersionKeys;
		case SectionKind::kExperience: return kExperienceKeys;
		case SectionKind::kSettings: return kSettingsKeys;
		case SectionKind::kRule: return kRuleKeys;
		// An unread section has an empty key list, so FindKey returns null for whatever key it is
		// asked about.
		case SectionKind::kOther: break;
		}
		return {};
	}

	// A list key is found in any letter case too, although the game compares its case. The caller
	// has to compare the spelling with `name` afterwards, as Entry does. The sizes are compared
	// first because std::equal reads as many characters of the table's name as `key` has.
	const KeyInfo* FindKey(SectionKind kind, std::string_view key)
	{
		const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
		for (const auto& info : KeysOf(kind))
			if (info.name.size() == key.size() &&
				std::equal(key.begin(), key.end(), info.name.begin(), [&](char a, char b) { return lower(a) == lower(b); }))
				return &info;
		return nullptr;
	}

	SectionKind KindOfSection(std::string_view name)
	{
		// Only the three fixed names are compared folded; a rule is tested on the name as written.
		// So "SETTINGS" is the settings section, but "LOCATION1" is kOther.
		const auto folded = Folded(name);
		if (folded == "version")
			return SectionKind::kVersion;
		if (folded == "experience")
			return SectionKind::kExperience;
		if (folded == "settings")
			return SectionKind::kSettings;
		return IsRuleName(name) ? SectionKind::kRule : SectionKind::kOther;
	}

	std::string_view SectionWords(SectionKind kind)
	{
		switch (kind) {
		case SectionKind::kVersion: return "[Version]";
		case SectionKind::kExperience: return "[Experience]";
		case SectionKind::kSettings: return "[Settings]";
		case SectionKind::kRule: return "a location rule";
		case SectionKind::kOther: break;
		}
		return "this section";
	}

	// Counts insertions, deletions and substitutions, keeping one row of the usual table. After
	// round i, row[j] is the distance from the first i characters of `a` to the first j of `b`.
	// Two swapped letters cost 2: "Mutliplier" is 2 away from "Multiplier".
	std::size_t Distance(std::string_view a, std::string_view b)
	{
		const auto x = Folded(a);
		const auto y = Folded(b);
		std::vector<std::size_t> row(y.size() + 1);
		// Before any character of `a` is taken, reaching the first j characters of `b` takes j
		// insertions.
		for (std::size_t j = 0; j <= y.size(); ++j)
			row[j] = j;
		for (std::size_t i = 1; i <= x.size(); ++i) {
			// `diagonal` carries the previous round's row[j - 1], which this round has already
			// overwritten by the time row[j] is worked out.
			std::size_t diagonal = row[0];
			row[0] = i;
			for (std::size_t j = 1; j <= y.size(); ++j) {
				// Saved before the write below, as the next column needs it as its diagonal.
				const auto above = row[j];
				row[j] = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1) });
				diagonal = above;
			}
		}
		return row[y.size()];
	}
}
