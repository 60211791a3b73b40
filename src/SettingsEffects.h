#pragma once
// The spell effects of a location rule, and the one-line form of the INI they are read from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "RE/Skyrim.h"
#include "SettingsErrors.h"

namespace Settings
{
	struct LocationRule;

	struct LocationEffect
	{
		std::string name;       // editor ID of the magic item; empty is never applied
		std::int32_t chance{ 0 };  // percent
		// The form `name` finds when it can be cast, looked up once at data load; null: none.
		RE::MagicItem* item{ nullptr };
	};

	// Parses one Effect value and appends it to the rule's effects; the error, if any.
	[[nodiscard]] std::optional<ValueError> TryParseLocationEffect(LocationRule& rule, std::string_view text);
	// Ends the game through the fatal report on a malformed value.
	void ParseLocationEffect(LocationRule& rule, std::string_view text);
}
