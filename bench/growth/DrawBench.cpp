// The memory of `tarsivel-sim draw` as its arrows grow: the peak resident size of the command,
// a child process, at 10, 100 and 1000 arrows per location. The picture keeps one round of
// arrows at a time, so the peak should not grow with them.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace
{
	namespace fs = std::filesystem;

	// The child's peak resident size in KiB, or -1 when it did not run to a clean end.
	long PeakKilobytes(const std::vector<std::string>& args)
	{
		std::vector<char*> argv;
		for (const auto& arg : args)
			argv.push_back(const_cast<char*>(arg.c_str()));
		argv.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		pid_t pid = 0;
		const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
		posix_spawn_file_actions_destroy(&actions);
		if (spawned != 0)
			return -1;
		int status = 0;
		rusage usage{};
		if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
			return -1;
		return usage.ru_maxrss;
	}

	void BM_DrawMemory(benchmark::State& state)
	{
		const auto svg = fs::temp_directory_path() / ("tarsivel-draw-" + std::to_string(std::random_device{}()) + ".svg");
		const std::vector<std::string> args{ TARSIVEL_SIM_PATH, "draw", "--arrows", std::to_string(state.range(0)), "-o",
			svg.string(), "--plugin", TARSIVEL_PLUGIN_PATH };
		long peak = 0;
		for (auto _ : state) {
			peak = PeakKilobytes(args);
			if (peak < 0) {
				state.SkipWithError("tarsivel-sim draw did not end cleanly");
				break;
			}
		}
		std::error_code ignored;
		fs::remove(svg, ignored);
		state.counters["peak_kb"] = static_cast<double>(peak);
	}
}

BENCHMARK(BM_DrawMemory)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
