#pragma once
// Internal to the Settings sources: the INI reader, where a value sits in the
// file, and the pieces the rule builder shares with the option reader.

#include <cstddef>
#include <optional>
#include <string_view>

// Debian builds the reader with ICU as its converter; the header must agree. The Windows
// build compiles the header's own implementation without ICU (SI_NO_CONVERSION).
#if !defined(SI_CONVERT_ICU) && !defined(SI_NO_CONVERSION)
#	define SI_CONVERT_ICU
#endif
#include <SimpleIni.h>

#include "Settings.h"
#include "SettingsInternal.h"

namespace Settings::detail
{
	// The reader over one INI text, and where its errors go.
	struct IniSource
	{
		const CSimpleIniA& ini;
		std::string_view text;
		ErrorSink& sink;
		// Indexed at the first error: a file without errors is never scanned twice.
		mutable std::optional<IniLines> lines{};

		// Records `error` at the `occurrence`-th entry of `key` in `section` (the
		// section header when `key` is empty); true when the sink is now full.
		bool Report(ValueError error, std::string_view section, std::string_view key, std::size_t occurrence = 0) const;
		// Records a mistake the game goes on past, in the same way.
		void Warn(ValueError warning, std::string_view section, std::string_view key, std::size_t occurrence = 0) const;

		// The 1-based line of that entry, or 0; the text is indexed at the first call.
		[[nodiscard]] std::size_t Line(std::string_view section, std::string_view key, std::size_t occurrence = 0) const;
	};

	// The blanks the INI reader takes off a line (those of a regular expression's \s are
	// Settings::kBlanks).
	inline constexpr std::string_view kLineBlanks = " \t\r\n";

	// `s` without its leading and trailing `blanks`.
	[[nodiscard]] std::string_view Trim(std::string_view s, std::string_view blanks) noexcept;

	// ASCII letters compared without regard to case, as the reader compares names.
	[[nodiscard]] bool EqualsNoCase(std::string_view a, std::string_view b) noexcept;

	// The first value of a key (keys and sections without regard to case), or none.
	[[nodiscard]] std::optional<std::string_view> FirstValue(const CSimpleIniA& ini, const char* section, const char* key);
	// The same within a section's entries (GetSection's), which a caller reading many keys of
	// one section finds once: a file of many sections would pay a search of them for each key.
	[[nodiscard]] std::optional<std::string_view> FirstValue(const CSimpleIniA::TKeyVal* entries, const char* key);

	// Appends a rule for every section named Location<digits>, ordered by number.
	void BuildRules(const IniSource& source);
}

namespace Settings
{
	// The positional effect keys: set the name or the chance of the effect at
	// `position`, growing the list with empty effects as needed.
	void SetEffectName(LocationRule& rule, std::size_t position, std::string_view name);
	void SetEffectChance(LocationRule& rule, std::size_t position, std::string_view chance);
}
