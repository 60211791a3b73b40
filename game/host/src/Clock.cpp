// The performance counter: the game's clock once it runs, else the monotonic clock at 10 MHz.
#include "host/Clock.h"

#include <time.h>

namespace host
{
	namespace
	{
		constexpr std::int64_t kFallbackFrequency = 10'000'000;
	}

	std::int64_t Counter() noexcept
	{
		timespec now{};
		::clock_gettime(CLOCK_MONOTONIC, &now);
		return static_cast<std::int64_t>(now.tv_sec) * kFallbackFrequency + now.tv_nsec / 100;
	}

	std::int64_t CounterFrequency() noexcept
	{
		return kFallbackFrequency;
	}
}
