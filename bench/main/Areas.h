#pragma once
// What the program's main asks of the areas' benchmarks, beyond the benchmarks they register.
// Every area runs in one simulated game, booted once by main before the first benchmark.

#include <filesystem>

namespace bench
{
	// bench/hit: the arrows of the impact benchmarks in the booted game, with the shipped INI.
	// False when Tarsivel's handler and the std::regex_match baseline decide differently, in
	// which case their times compare different work.
	[[nodiscard]] bool PrepareImpacts();

	// bench/config: removes the folder its settings loads read from.
	void CleanUpConfig();
}
