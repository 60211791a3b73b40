// Growth: `tarsivel-sim check` over INIs of 1 K, 10 K and 100 K rules, and `tarsivel-sim run`
// over scenarios of 100, 1 K and 10 K shots. The ratio table compares the time per item between
// the two larger sizes with that between the two smaller, (T(10K) - T(1K)) / 9K against
// (T(1K) - T(100)) / 900: a slope, which the start of the process and of the game does not
// enter. Each size is repeated and its fastest repetition taken: a busy machine only slows.
// And the peak memory of `tarsivel-sim draw` at 10, 100 and 1000 arrows per location, which
// stays flat.
//
// The commands run as child processes, as a mod author runs them: the program under test
// boots its own game, which cannot share this process with the benchmarks' game.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace
{
	namespace fs = std::filesystem;

	// The generated inputs, removed when the program ends.
	class Inputs
	{
	public:
		Inputs() : _dir(fs::temp_directory_path() / ("tarsivel-growth-" + std::to_string(std::random_device{}())))
		{
			fs::create_directories(_dir);
		}
		~Inputs()
		{
			std::error_code error;
			fs::remove_all(_dir, error);
		}
		Inputs(const Inputs&) = delete;
		Inputs& operator=(const Inputs&) = delete;

		[[nodiscard]] fs::path Write(const std::string& name, const std::string& text) const
		{
			const auto path = _dir / name;
			std::ofstream{ path, std::ios::binary } << text;
			return path;
		}

	private:
		fs::path _dir;
	};

	const Inputs& TheInputs()
	{
		static const Inputs inputs;
		return inputs;
	}

	// Rules of the shape of the shipped INI's: a pattern, a keyword line, an effect, a message.
	// A file's patterns share a budget of a million automaton states, which 100 K rules of a
	// pattern each would pass (the file would be refused as too large); so one rule in four has
	// a pattern, the same share at every size.
	fs::path IniOfRules(std::size_t rules)
	{
		std::string text = "[Version]\nMajor = 2\n";
		for (std::size_t i = 1; i <= rules; ++i) {
			text += "[Location" + std::to_string(i) + "]\n";
			if (i % 4 == 1)
				text += "Regexp = NPC (Head|Neck)" + std::to_string(i % 97) + ".*\n";
			text += "Multiplier = 1.5\nKeywordInclude = A:ActorTypeNPC+-ActorTypeUndead\n"
			        "Effect = 25 ExampleSpell\nMessage = Hit " + std::to_string(i) + "\n";
		}
		return TheInputs().Write("rules-" + std::to_string(rules) + ".ini", text);
	}

	// The default scenario's world with its shots repeated to `shots`; targets that do not die.
	fs::path ScenarioOfShots(std::size_t shots)
	{
		std::ifstream file{ fs::path(TARSIVEL_DATA_DIR) / "scenarios" / "default.json" };
		std::stringstream text;
		text << file.rdbuf();
		auto scenario = nlohmann::json::parse(text.str(), nullptr, true, true);
		scenario["ini"] = (fs::path(TARSIVEL_DATA_DIR) / "Tarsivel.ini").string();
		for (auto& [id, actor] : scenario["actors"].items())
			actor["health"] = 1e30;
		const auto pattern = scenario["shots"];
		auto& list = scenario["shots"] = nlohmann::json::array();
		for (std::size_t i = 0; i < shots; ++i) {
			auto shot = pattern[i % pattern.size()];
			shot["name"] = "shot " + std::to_string(i + 1);
			list.push_back(std::move(shot));
		}
		return TheInputs().Write("shots-" + std::to_string(shots) + ".json", scenario.dump(1));
	}

	// The peak resident size of a running process's own image (VmHWM), in KiB; 0 when gone.
	long PeakOf(pid_t pid)
	{
		std::ifstream status{ "/proc/" + std::to_string(pid) + "/status" };
		for (std::string line; std::getline(status, line);)
			if (line.starts_with("VmHWM:"))
				return std::stol(line.substr(6));
		return 0;
	}

	// Runs the program with its output thrown away; its exit status, -1 when it did not run.
	// `peakKilobytes`, when given, gets the child's peak resident size, sampled every
	// millisecond while it runs: the rusage of a spawned child would count this process's own
	// peak, whose memory the child shared until its exec.
	int Spawn(const std::vector<std::string>& args, long* peakKilobytes = nullptr)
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
		long peak = 0;
		for (;;) {
			const auto ended = waitpid(pid, &status, peakKilobytes ? WNOHANG : 0);
			if (ended == pid)
				break;
			if (ended < 0)
				return -1;
			peak = std::max(peak, PeakOf(pid));
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		if (!WIFEXITED(status))
			return -1;
		if (peakKilobytes)
			*peakKilobytes = peak;
		return WEXITSTATUS(status);
	}

	void Time(benchmark::State& state, const std::vector<std::string>& args, int expected)
	{
		for (auto _ : state) {
			const int status = Spawn(args);
			if (status != expected) {
				state.SkipWithError(("exit status " + std::to_string(status)).c_str());
				return;
			}
		}
	}

	void BM_CheckRules(benchmark::State& state)
	{
		const auto ini = IniOfRules(static_cast<std::size_t>(state.range(0)));
		// Its rules without a pattern, and its patterns of no humanoid node, are warned of.
		Time(state, { TARSIVEL_SIM_PATH, "check", ini.string() }, 6);
	}

	// The picture keeps one round of arrows at a time: its peak should not grow with them.
	void BM_DrawMemory(benchmark::State& state)
	{
		const auto svg = TheInputs().Write("draw-" + std::to_string(state.range(0)) + ".svg", "");
		const std::vector<std::string> args{ TARSIVEL_SIM_PATH, "draw", "--arrows", std::to_string(state.range(0)), "-o",
			svg.string(), "--plugin", TARSIVEL_PLUGIN_PATH };
		long peak = 0;
		for (auto _ : state) {
			if (Spawn(args, &peak) != 0) {
				state.SkipWithError("tarsivel-sim draw did not end cleanly");
				return;
			}
		}
		state.counters["peak_kb"] = static_cast<double>(peak);
	}

	void BM_RunShots(benchmark::State& state)
	{
		const auto scenario = ScenarioOfShots(static_cast<std::size_t>(state.range(0)));
		Time(state, { TARSIVEL_SIM_PATH, "run", scenario.string(), "--plugin", TARSIVEL_PLUGIN_PATH }, 0);
	}
}

namespace
{
	// The fastest repetition: what the command costs when nothing else takes the machine.
	double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

	constexpr int kGrowthRepetitions = 5;
}

BENCHMARK(BM_CheckRules)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()
	->Repetitions(kGrowthRepetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_RunShots)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()
	->Repetitions(kGrowthRepetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_DrawMemory)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
