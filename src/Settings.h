#pragma once
// The configuration: the global options, the location rules with their
// conditions and effects, and the reading of Tarsivel.ini.
//
// Errors are values until the load boundary: the parsing functions report into
// an ErrorSink (kind, the game's message text, and where in the file), so a
// checker can list every error of a file through the same code. Load stops at
// the first error and turns it into the fatal report.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "RE/Skyrim.h"
#include "Utils.h"

namespace Tarsivel
{
	class EditorIDMap;
}

namespace Settings
{
	// ---- errors ----

	enum class ErrorKind : std::uint8_t
	{
		OldVersion,     // the Version gate
		InvalidPattern, // a pattern the compiler rejects
		KeywordFormat,  // a keyword filter without exactly one ':'
		KeywordType,    // a keyword filter type other than A, E, M, W
		EffectFormat,   // an Effect value that is not "chance name"
		NulByte,        // the reader ends the text at a NUL byte: the game warns and goes on
		NonFiniteMultiplier,  // beyond a float: the game warns, and the rule never applies
	};

	// One configuration error. `message` is the text the fatal report shows.
	// `line` counts from 1: the entry's line, its section's for a missing key, 0
	// when neither is in the file.
	struct ConfigError
	{
		ErrorKind kind{};
		std::string message;
		std::string section;
		std::string key;
		std::size_t line{ 0 };
	};

	// Where errors go. Parsing stops once `limit` errors are held. `warnings` are the mistakes
	// the game logs and goes on past (a checker lists them as errors too); they fill nothing.
	struct ErrorSink
	{
		std::vector<ConfigError> errors;
		std::vector<ConfigError> warnings;
		std::size_t limit{ std::numeric_limits<std::size_t>::max() };

		[[nodiscard]] bool Full() const noexcept { return errors.size() >= limit; }
	};

	// The error of one parsed value, before the caller says where it was.
	struct ValueError
	{
		ErrorKind kind{};
		std::string message;
	};

	// ---- global options, named after their INI keys ----

	// [Experience]
	extern bool EnableLocationMultiplier;
	extern bool EnableDifficultyBonus;
	extern float ShotDifficultyTimeFactor;
	extern float ShotDifficultyDistFactor;
	extern float ShotDifficultyMoveFactor;
	extern float ShotDifficultyMax;
	extern float ShotDifficultyReportMin;

	// [Settings]
	extern bool DebugNotification;
	extern bool PlayerHitNotification;
	extern bool PlayerHitSound;
	extern std::int32_t HitNotificationMode;
	extern std::int32_t EXPNotificationMode;
	extern bool HitEffectNotification;
	extern bool NPCHitNotification;
	extern bool IgnoreHitboxCheck;
	// Compiled directly, not through CreateRegex: the default "" matches the empty name.
	extern Pattern LocationExclude;
	extern Pattern PlayerNodeInclude;
	extern float HPFactor;  // the INI value / 100
	extern bool HPFactorCap;
	extern bool AmplifyEnchantment;
	extern float FloatingTextOffsetX;
	extern float FloatingTextOffsetY;

	// ---- keyword filters ----

	// The letter before the colon of a filter.
	enum class FilterType : std::int32_t
	{
		Actor = 0,        // A: the base record's and its race's keywords
		Armor = 1,        // E: one worn armour item's keywords
		MagicEffect = 2,  // M: one active effect's base effect keywords
		Weapon = 3,       // W: the projectile's weapon, or else its ammunition
	};

	struct FilterTerm
	{
		std::string text;
		bool negated{ false };
	};

	struct StringFilter
	{
		std::vector<FilterTerm> terms;
		FilterType type{ FilterType::Actor };
	};

	// One keyword line: it holds when all its filters hold.
	class StringFilterList
	{
	public:
		std::vector<StringFilter> filters;
		std::uint32_t typeMask{ 0 };  // bit n: a filter of type n is present

		[[nodiscard]] bool Matches(const RE::Actor* actor, const RE::Projectile* projectile) const;

		[[nodiscard]] bool ActorHasKeywords(const RE::Actor* actor) const;
		[[nodiscard]] bool ArmorHasKeywords(const RE::Actor* actor) const;
		[[nodiscard]] bool MagicEffectsHaveKeywords(const RE::Actor* actor) const;
		[[nodiscard]] bool WeaponHasKeywords(const RE::Projectile* projectile) const;

		[[nodiscard]] bool Has(FilterType type) const noexcept
		{
			return (typeMask >> static_cast<std::uint32_t>(type) & 1U) != 0;
		}
	};

	// A filter, or the error of a malformed one.
	struct FilterResult
	{
		StringFilter filter;
		std::optional<ValueError> error;
	};
	[[nodiscard]] FilterResult TryCreateFilterFromString(std::string_view text);
	// Ends the game through the fatal report on a malformed filter.
	[[nodiscard]] StringFilter CreateFilterFromString(std::string_view text);

	// Parses `line` into one StringFilterList appended to `list`; the first error
	// is returned and nothing is appended.
	[[nodiscard]] std::optional<ValueError> TryAppendFilterList(std::vector<StringFilterList>& list, std::string_view line);
	// Ends the game through the fatal report on a malformed line.
	void AppendFilterList(std::vector<StringFilterList>& list, std::string_view line);

	// ---- conditions ----

	struct ActorConditions
	{
		std::int32_t AmmoType{ 0 };  // 0 any, 1 not a bolt, 2 bolt, other: never with ammunition
		Pattern EditorID;
		std::int32_t Sex{ -1 };      // -1 any, 0 male, 1 female
		std::vector<StringFilterList> KeywordInclude;
		std::vector<StringFilterList> KeywordExclude;
		std::vector<Pattern> RaceInclude;
		std::vector<Pattern> RaceExclude;

		// `actor` may be null (a shooter that is not an actor); `editorIDs` null
		// means no editor-ID map, which fails a non-empty EditorID.
		[[nodiscard]] bool Matches(const RE::Actor* actor, const RE::Projectile* projectile,
			const Tarsivel::EditorIDMap* editorIDs) const;
		[[nodiscard]] bool Matches(const RE::Actor* actor, const RE::Projectile* projectile,
			const Tarsivel::EditorIDMap& editorIDs) const
		{
			return Matches(actor, projectile, &editorIDs);
		}
	};

	// ---- effects ----

	struct LocationEffect
	{
		std::string name;       // editor ID of the magic item; empty is never applied
		std::int32_t chance{ 0 };  // percent
		// The form `name` finds when it can be cast, looked up once at data load; null: none.
		RE::MagicItem* item{ nullptr };
	};

	// ---- rules ----

	struct LocationRule
	{
		bool hasRegexp{ false };
		bool Continue{ false };
		float Multiplier{ 1.0F };
		float Difficulty{ 1.0F };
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
		Pattern Regexp;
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

	// Parses one Effect value and appends it to the rule's effects; the error, if any.
	[[nodiscard]] std::optional<ValueError> TryParseLocationEffect(LocationRule& rule, std::string_view text);
	// Ends the game through the fatal report on a malformed value.
	void ParseLocationEffect(LocationRule& rule, std::string_view text);

	// ---- value rules of the INI (exposed for tests and the checker) ----

	[[nodiscard]] bool ReadBool(std::optional<std::string_view> text, bool def) noexcept;
	[[nodiscard]] std::int32_t ReadInt(std::optional<std::string_view> text, std::int32_t def) noexcept;
	[[nodiscard]] std::optional<std::int32_t> ReadIntStrict(std::optional<std::string_view> text) noexcept;
	[[nodiscard]] float ReadReal(std::optional<std::string_view> text, float def) noexcept;
	[[nodiscard]] std::optional<double> ReadRealStrict(std::optional<std::string_view> text) noexcept;
	// Optional blanks and sign, then digits up to the first other character; none gives 0.
	[[nodiscard]] std::int32_t ReadLenientInt(std::string_view text) noexcept;

	// ---- where things are in the file ----

	// One line of an INI text as the reader takes it: a UTF-8 byte-order mark skipped, the
	// text ended at a NUL byte, blanks trimmed. Comments and blank lines are not given.
	struct IniLine
	{
		enum class Kind : std::uint8_t
		{
			Header,          // "[name]": `name`, blanks trimmed, the rest of the line ignored
			Entry,           // "key = value": `name` the key, `value`, each trimmed
			UnclosedHeader,  // "[name" without its "]": the reader drops the line
			NoEquals,        // neither a header nor an entry: dropped
			NoKey,           // "= value": dropped
		};
		Kind kind{ Kind::Entry };
		std::size_t number{ 0 };  // from 1
		std::string_view text;    // the whole line
		std::string_view name;
		std::string_view value;
	};
	// `visit` for each such line, in file order.
	void ForEachIniLine(std::string_view text, const std::function<void(const IniLine&)>& visit);

	// The lines of an INI text's sections and entries, found in one pass, with the
	// reader's syntax. Views into the text: it must outlive the index. The reader
	// stops at a NUL byte, and so does the index.
	struct IniLines
	{
		struct Entry
		{
			std::string_view key;
			std::size_t line;
		};
		struct Section
		{
			std::size_t header{ 0 };     // the first header of the name
			std::vector<Entry> entries;  // of every header of the name, in file order
		};
		std::unordered_map<std::string, Section> sections;  // by name in lower case
	};
	[[nodiscard]] IniLines IndexIniLines(std::string_view text);

	// The 1-based line of the `occurrence`-th `key` entry of `section` (of the
	// section's first header when `key` is empty), or 0 when there is none. Names
	// are compared without regard to case, as the reader does.
	[[nodiscard]] std::size_t LineOf(const IniLines& lines, std::string_view section, std::string_view key = {},
		std::size_t occurrence = 0);

	// The 1-based line of the text's first NUL byte, or 0. The reader ends the
	// text there: nothing after it is read.
	[[nodiscard]] std::size_t NulByteLine(std::string_view text) noexcept;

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
