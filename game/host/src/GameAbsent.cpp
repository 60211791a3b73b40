// Stand-in while the simulated world is not part of the build: no module, and the monotonic
// clock at 10 MHz as the performance counter. Plug-ins that need the game end with their
// own fatal report.
#include <time.h>

#include "host/Clock.h"
#include "host/Game.h"

namespace host
{
	namespace
	{
		constexpr std::int64_t kFrequency = 10'000'000;
	}

	BootedGame BootGame(const REL::GameVersion&, const std::filesystem::path&, bool)
	{
		return { GameModule{}, {} };
	}

	std::int64_t Counter() noexcept
	{
		timespec now{};
		::clock_gettime(CLOCK_MONOTONIC, &now);
		return static_cast<std::int64_t>(now.tv_sec) * kFrequency + now.tv_nsec / 100;
	}

	std::int64_t CounterFrequency() noexcept
	{
		return kFrequency;
	}
}
