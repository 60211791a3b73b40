#pragma once
// The conditions of a location rule: one block for the target and one for the shooter, and
// the keyword lines of a block with the grammar they are read from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RE/Skyrim.h"
#include "SettingsErrors.h"
#include "Utils.h"

namespace Tarsivel
{
	class EditorIDMap;
}

namespace Settings
{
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
}
