// tarsivel-bench: every area's benchmarks in one program and one simulated game, with the
// ratio table at the end. Repetitions run interleaved at random, so a busy machine slows a
// figure and its baseline alike. The exit status is 0 when every figure ran, even if one
// misses its goal (the table says so); 1 when the impact handlers disagree.

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Areas.h"
#include "REL/Relocation.h"
#include "RatioTable.h"
#include "sim/Game.h"

// The host's counter, which the kit finds among the program's symbols: the game's clock.
extern "C"
{
	__attribute__((visibility("default"))) int TarsivelWin32_QueryPerformanceCounter(long long* count)
	{
		*count = sim::Game::Booted() ? sim::Game::Get().Clock() : 0;
		return 1;
	}
	__attribute__((visibility("default"))) int TarsivelWin32_QueryPerformanceFrequency(long long* frequency)
	{
		*frequency = sim::Game::Booted() ? sim::Game::Get().ClockFrequency() : 1;
		return 1;
	}
}

int main(int argc, char** argv)
{
	std::vector<char*> args(argv, argv + argc);
	char interleave[] = "--benchmark_enable_random_interleaving=true";
	args.insert(args.begin() + 1, interleave);
	int count = static_cast<int>(args.size());
	benchmark::Initialize(&count, args.data());
	if (benchmark::ReportUnrecognizedArguments(count, args.data()))
		return 2;

	int status = 0;
	// The game's folder: the kit reads the address data relative to the working directory.
	const auto previous = std::filesystem::current_path();
	const auto dir = std::filesystem::temp_directory_path() / ("tarsivel-bench-" + std::to_string(std::random_device{}()));
	std::filesystem::create_directories(dir);
	std::filesystem::current_path(dir);
	sim::Game::Boot().WriteAddressData(dir);
	REL::Module::reset();
	REL::IDDatabase::reset();

	if (!bench::PrepareImpacts()) {
		std::fprintf(stderr, "the impact handlers decide differently: their times would compare different work\n");
		status = 1;
	} else {
		bench::RatioTable table;
		benchmark::RunSpecifiedBenchmarks(&table);
		(void)table.Print();
	}
	sim::Game::Shutdown();
	bench::CleanUpConfig();
	std::error_code error;
	std::filesystem::current_path(previous, error);
	std::filesystem::remove_all(dir, error);
	benchmark::Shutdown();
	return status;
}
