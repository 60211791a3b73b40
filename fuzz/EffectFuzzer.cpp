// One Effect value ("50% SomeSpell"): ParseLocationEffect. A rejected value must end in the
// fatal report "Invalid effect format" and add nothing; an accepted one adds exactly one
// effect whose name is a single piece of the value.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FatalTrap.h"
#include "Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string_view value(reinterpret_cast<const char*>(data), size);

	Settings::LocationRule rule;
	rule.effects.push_back(Settings::LocationEffect{ "Earlier", 10 });
	if (const auto fatal = fuzz::Trap([&] { Settings::ParseLocationEffect(rule, value); })) {
		if (!fuzz::IsEffectMessage(*fatal))
			fuzz::Fail("an effect ended with an unknown message", *fatal);
		if (rule.effects.size() != 1)
			fuzz::Fail("a rejected effect changed the rule's effects");
		return 0;
	}
	if (rule.effects.size() != 2 || rule.effects.front().name != "Earlier" || rule.effects.front().chance != 10)
		fuzz::Fail("an accepted effect did not append exactly one effect at the end");
	const std::string_view name = rule.effects.back().name;
	if (name.empty())
		fuzz::Fail("an accepted effect without a name");
	// The name is the piece after the delimiter run "[\s%]+", so it holds none of it.
	if (name.find_first_of(" \t\n\v\f\r%") != std::string_view::npos)
		fuzz::Fail("an effect name holds a delimiter", name);
	if (value.find(name) == std::string_view::npos)
		fuzz::Fail("an effect name that is not part of the value", name);
	return 0;
}
