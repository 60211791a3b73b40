#include "REL/Version.h"
#include "REL/Relocation.h"

#include <fmt/format.h>

namespace REL
{
	std::string GameVersion::Joined(char separator) const
	{
		return fmt::format("{}{}{}{}{}{}{}", major, separator, minor, separator, build, separator, sub);
	}

	std::uintptr_t RuntimeSelector::Address(const GameVersion& version) const
	{
		const auto& location = Select(version);
		return ID{ location.id }.address() + static_cast<std::uintptr_t>(location.offset);
	}
}
