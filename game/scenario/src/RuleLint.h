#pragma once
// The warnings of the rules the plug-in's parser built: rules that cannot apply, patterns that
// match no humanoid node or that the matcher may give up on, and multipliers whose product is
// more than a float holds.

#include <vector>

#include "SettingsInternal.h"
#include "scenario/Check.h"

namespace scenario::detail
{
	// Of Settings' options and LocationRules as loaded; `lines` finds their entries.
	[[nodiscard]] std::vector<Finding> RuleWarnings(const Settings::IniLines& lines);
}
