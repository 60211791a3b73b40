#pragma once
// The game's string pool, as the world's records take their names from it.

#include <string_view>

#include "RE/Skyrim.h"

namespace sim
{
	// Sets a game string field that holds nothing yet, without the kit's assignment.
	void SetString(RE::BSFixedString& field, std::string_view text);
}
