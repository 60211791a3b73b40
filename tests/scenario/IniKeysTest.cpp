// The check names each key's default in its findings ("so HPFactor keeps its default 25"). Its
// key table spells those defaults as text, beside the options' own: each must read as the game
// reads a missing key, or the check tells an author a default the game does not use.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "IniKeys.h"
#include "Settings.h"

namespace
{
	using scenario::detail::KeysOf;
	using scenario::detail::SectionKind;
	using scenario::detail::ValueKind;

	// Every option and rule value that a default text stands for.
	auto Values(const Settings::GlobalOptions& o)
	{
		return std::tuple{ o.EnableLocationMultiplier, o.EnableDifficultyBonus, o.ShotDifficultyTimeFactor,
			o.ShotDifficultyDistFactor, o.ShotDifficultyMoveFactor, o.ShotDifficultyMax, o.ShotDifficultyReportMin,
			o.DebugNotification, o.PlayerHitNotification, o.PlayerHitSound, o.HitNotificationMode,
			o.EXPNotificationMode, o.HitEffectNotification, o.NPCHitNotification, o.IgnoreHitboxCheck, o.HPFactor,
			o.HPFactorCap, o.AmplifyEnchantment, o.FloatingTextOffsetX, o.FloatingTextOffsetY };
	}

	auto Values(const Settings::LocationRule& r)
	{
		return std::tuple{ r.Continue, r.Multiplier, r.Difficulty, r.Deflect, r.SuccessChance, r.SuccessHPFactor,
			r.SuccessHPFactorCap, r.FloatingColorEnemy, r.FloatingColorSelf, r.FloatingTextSize,
			r.target.AmmoType, r.shooter.AmmoType };
	}

	bool IsValue(ValueKind kind)
	{
		switch (kind) {
		case ValueKind::kBool:
		case ValueKind::kInt:
		case ValueKind::kColour:
		case ValueKind::kChance:
		case ValueKind::kAmmo:
		case ValueKind::kReal: return true;
		default: return false;
		}
	}

	// The options and the one rule that `body` gives, read as the game reads them.
	auto Read(const std::string& body)
	{
		Settings::Reset();
		Settings::ErrorSink sink;
		Settings::Parse("[Version]\nMajor = 2\n" + body, sink);
		EXPECT_TRUE(sink.errors.empty()) << body << sink.errors.front().message;
		EXPECT_EQ(Settings::LocationRules.size(), 1u) << body;
		auto values = std::tuple{ Values(Settings::Options),
			Settings::LocationRules.empty() ? Values(Settings::LocationRule{}) : Values(Settings::LocationRules.front()) };
		Settings::Reset();
		return values;
	}

	TEST(IniKeys, EachDefaultTheCheckNamesIsWhatTheGameReadsWithoutTheKey)
	{
		const std::pair<SectionKind, std::string> sections[] = { { SectionKind::kExperience, "[Experience]\n" },
			{ SectionKind::kSettings, "[Settings]\n" }, { SectionKind::kRule, "" } };
		const std::string rule = "[Location1]\nRegexp = Head\n";
		const auto without = Read(rule);
		std::size_t compared = 0;
		for (const auto& [kind, header] : sections) {
			for (const auto& key : KeysOf(kind)) {
				// "the rule's Multiplier" is a rule, not a text to read back.
				if (!IsValue(key.kind) || key.fallback.empty() || key.fallback.starts_with("the "))
					continue;
				SCOPED_TRACE(std::string{ key.name } + " = " + std::string{ key.fallback });
				const auto line = std::string{ key.name } + " = " + std::string{ key.fallback } + "\n";
				const auto with = kind == SectionKind::kRule ? Read(rule + line) : Read(header + line + rule);
				EXPECT_TRUE(with == without);
				++compared;
			}
		}
		// Every value key of the three sections, so a table that lost its defaults fails too.
		EXPECT_EQ(compared, 7u + 13u + 10u);
	}
}
