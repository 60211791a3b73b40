#pragma once
// The game runtimes the simulated game can be, from the one list in game/world/Runtimes.cmake,
// which the Windows build reads too. Each is given as the script extender reports it: the fourth
// part is the store's runtime type. Tests iterate kRuntimes.

#include <array>
#include <cstdint>

#include "REL/Version.h"
#include "sim/RuntimeList.h"

namespace sim
{
	inline constexpr std::array kRuntimes{ TARSIVEL_SIM_RUNTIME_LIST };

	// The store's runtime type in the host's fourth part.
	inline constexpr std::uint16_t kSteam = 0;
	inline constexpr std::uint16_t kGOG = 1;

	// The game executable's own file version: the store's type is the host's, not the file's.
	[[nodiscard]] constexpr REL::GameVersion FileVersion(const REL::GameVersion& runtime) noexcept
	{
		return { runtime.major, runtime.minor, runtime.build, 0 };
	}
}
