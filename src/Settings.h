#pragma once
// The configuration: the global options, the location rules with their conditions and
// effects, and the reading of Tarsivel.ini. Parsing reports into an ErrorSink
// (SettingsErrors.h); the load stops at the first error and turns it into the fatal report.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "RE/Skyrim.h"
#include "SettingsConditions.h"
#include "SettingsEffects.h"
#include "SettingsErrors.h"
#include "SettingsValues.h"
#include "Utils.h"

namespace Settings
{
	// ---- global options, named after their INI keys, with their defaults ----

	struct GlobalOptions
	{
		// [Experience]
		bool EnableLocationMultiplier{ true };
		bool EnableDifficultyBonus{ true };
		float ShotDifficultyTimeFactor{ 1.0F };
		float ShotDifficultyDistFactor{ 1.0F };
		float ShotDifficultyMoveFactor{ 1.0F };
		float ShotDifficultyMax{ 15.0F };
		float ShotDifficultyReportMin{ 1.1F };

		// [Settings]
		bool DebugNotification{ true };
		bool PlayerHitNotification{ true };
		bool PlayerHitSound{ true };
		std::int32_t HitNotificationMode{ 1 };
		std::int32_t EXPNotificationMode{ 2 };
		bool HitEffectNotification{ true };
		bool NPCHitNotification{ false };
		bool IgnoreHitboxCheck{ false };
		// Compiled directly, not through CreateRegex: the default "" matches the empty name.
		Pattern LocationExclude{ Pattern::Compile("") };
		Pattern PlayerNodeInclude{ Pattern::Compile(".*") };
		float HPFactor{ 0.25F };  // the INI value / 100
		bool HPFactorCap{ true };
		bool AmplifyEnchantment{ true };
		float FloatingTextOffsetX{ 0.0F };
		float FloatingTextOffsetY{ 0.04F };
	};

	// Set by Load, read-only afterwards.
	extern GlobalOptions Options;

	// ---- rules ----

	struct LocationRule
	{
		bool Continue{ false };
		float Multiplier{ 1.0F };
		float Difficulty{ 1.0F };  // read with the rule's Multiplier as its default
		bool Deflect{ false };
		std::int32_t SuccessChance{ 100 };
		float SuccessHPFactor{ 0.0F };  // the INI value / 100
		bool SuccessHPFactorCap{ true };
		std::int32_t FloatingColorEnemy{ 0xFF8000 };
		std::int32_t FloatingColorSelf{ 0xFF4040 };
		std::int32_t FloatingTextSize{ 24 };
		std::string name;
		std::string Message;
		std::string MessageFloating;
		std::string HitSound;
		std::string ImpactData;
		Pattern Regexp;  // empty when the rule has none: it never applies
		std::vector<LocationEffect> effects;
		ActorConditions target;
		ActorConditions shooter;
		std::string UsePerkCondition;
		const RE::TESCondition* perkCondition{ nullptr };  // the perk's, not owned
		// The form ImpactData finds, of whatever type, looked up once at data load; null: none.
		RE::TESForm* impactForm{ nullptr };
	};

	// Ordered by the number in the section name.
	extern std::vector<LocationRule> LocationRules;

	// ---- loading ----

	// The file the game reads, relative to its working directory.
	inline constexpr std::string_view kIniPath = "Data/SKSE/Plugins/Tarsivel.ini";

	// Reads an INI text into the options and appends its rules to LocationRules.
	// Returns when `sink` is full or the text is done. Options are read with their
	// current values as defaults. A file that fails the version gate is read no
	// further (one error), as the game reads it.
	void Parse(std::string_view iniText, ErrorSink& sink);

	// A file read whole as raw bytes, or why it cannot be: "does not exist", "is a
	// folder", "is not a plain file (a pipe or a device)", "cannot be read: <why>",
	// "is larger than 64 MiB", "changed while it was read". Only a plain file is
	// ever opened, so a pipe cannot hold the reader up.
	struct FileText
	{
		std::string bytes;
		std::string problem;  // empty when read
	};
	inline constexpr std::uintmax_t kMaxIniBytes = std::uintmax_t{ 64 } << 20;
	[[nodiscard]] FileText ReadFileText(const std::filesystem::path& path, std::uintmax_t limit = kMaxIniBytes);

	// Reads kIniPath; each warning is logged, and the first error ends the game through the
	// fatal report. A file the game cannot read ends it with the old-version message and a
	// sentence on why it could not.
	void Load();

	// Back to the defaults, rules cleared (for tests).
	void Reset();
}
