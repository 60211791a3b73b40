#pragma once
// The performance counter the host hands to plug-ins: the game's clock.

#include <cstdint>

namespace host
{
	[[nodiscard]] std::int64_t Counter() noexcept;
	[[nodiscard]] std::int64_t CounterFrequency() noexcept;
}
