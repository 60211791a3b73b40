#pragma once
// The warnings of an INI that its text alone shows: sections the game reads as something else
// or not at all, keys it does not know or cannot see, values it reads as their default or as
// something other than meant, and lines it drops. Each says what the game's reading will be.

#include <cstddef>
#include <set>
#include <vector>

#include "scenario/Check.h"

#include "IniText.h"

namespace scenario::detail
{
	// `errorLines`: lines that already have an error; their values are not judged again.
	[[nodiscard]] std::vector<Finding> TextWarnings(const IniText& text, const std::set<std::size_t>& errorLines);

	// What likely caused an error of the game's, from the entry it was found in; empty when
	// nothing can be added.
	[[nodiscard]] std::string ErrorHint(const Settings::ConfigError& error, const IniText& text);
}
