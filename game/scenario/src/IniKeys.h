#pragma once
// Every key the game reads, by the kind of section it is read in: how its value is read, the
// default it falls back to, and what is lost when a list key's letter case hides it.

#include <span>
#include <string_view>

namespace scenario::detail
{
	enum class SectionKind
	{
		kVersion,
		kExperience,
		kSettings,
		kRule,
		kOther,  // read by nobody
	};

	enum class ValueKind
	{
		kMajor,        // the version gate's, an error when wrong
		kBool,
		kInt,
		kColour,       // an integer, a 24-bit RGB number
		kChance,       // an integer percent
		kAmmo,         // an integer, 0 1 or 2
		kReal,
		kText,
		kPattern,
		kSex,
		kEffect,       // "50% EditorID"
		kEffectName,
		kEffectChance,
		kKeywords,
		kRaces,        // one pattern per entry
	};

	struct KeyInfo
	{
		std::string_view name;
		ValueKind kind;
		std::string_view fallback;  // the default, as the game has it; empty for texts and lists
		// List keys are compared with their letter case; the rest without.
		bool list{ false };
		// For a list key written in another case: what the rule goes without.
		std::string_view lost{};
	};

	[[nodiscard]] std::span<const KeyInfo> KeysOf(SectionKind kind);
	// Of `kind`'s keys, the one named `key` without regard to case; null when none.
	[[nodiscard]] const KeyInfo* FindKey(SectionKind kind, std::string_view key);
	// The section kind of a section's name as the reader keeps it (its first spelling).
	[[nodiscard]] SectionKind KindOfSection(std::string_view name);
	// "a location rule", "[Settings]" ...
	[[nodiscard]] std::string_view SectionWords(SectionKind kind);

	// The edit distance of two names, letter case ignored.
	[[nodiscard]] std::size_t Distance(std::string_view a, std::string_view b);
}
