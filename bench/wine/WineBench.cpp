// The impact on Windows with the debugger lines on and off: bench/wine's program of the windows
// build (TraceBench.cpp) run once under Wine, whose OutputDebugStringA the lines go through.
// scripts/bench.sh builds it and names it in TARSIVEL_WINE_BENCH, and Wine in TARSIVEL_WINE64;
// without them the figures are not measured, and the ratio table says so.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace
{
	std::string Variable(const char* name)
	{
		const char* value = std::getenv(name);
		return value ? value : "";
	}

	void Wine_TraceImpact(benchmark::State& state)
	{
		const auto program = Variable("TARSIVEL_WINE_BENCH");
		const auto wine = Variable("TARSIVEL_WINE64");
		if (program.empty() || wine.empty()) {
			state.SkipWithError("not measured: TARSIVEL_WINE_BENCH and TARSIVEL_WINE64 name no program (scripts/bench.sh does)");
			return;
		}
		std::map<std::string, double> figures;
		std::string output;
		int status = -1;
		for (auto _ : state) {
			// Paths of the build: no quote in them.
			const auto command = "'" + wine + "' '" + program + "' 2>&1";
			FILE* pipe = ::popen(command.c_str(), "r");
			if (!pipe)
				break;
			char buffer[4096];
			for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
				output.append(buffer, read);
			status = ::pclose(pipe);
		}
		std::istringstream lines{ output };
		for (std::string name; lines >> name;) {
			double value = 0.0;
			if (lines >> value)
				figures[name] = value;
			else
				lines.clear();
		}
		if (status != 0 || !figures.count("trace_off_ns") || !figures.count("trace_on_ns") || !figures.count("lines")) {
			state.SkipWithError(("not measured: " + program + " under Wine said: " + output).c_str());
			return;
		}
		for (const auto& [name, value] : figures)
			state.counters[name] = value;
	}

	const int kRegistered = [] {
		benchmark::RegisterBenchmark("Wine_TraceImpact", Wine_TraceImpact)->Iterations(1)->Unit(benchmark::kMillisecond);
		return 0;
	}();
}
