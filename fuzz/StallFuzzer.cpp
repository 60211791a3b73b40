// A target that hangs on every input, for the fuzz job's own check: a run over it must fail on
// the timeout, as a run that finds a hang in real code must. It spins rather than sleeps, as a
// runaway match does, and gives up after a minute so that a timeout that never fires shows as
// a run that passed.

#include <chrono>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
	volatile std::uint64_t spins = 0;
	while (std::chrono::steady_clock::now() < end)
		spins = spins + 1;
	return 0;
}
