#pragma once
// The ratio table printed at the end of tarsivel-bench: each figure of the earlier work beside
// its baseline from the same run, with the ratio and the goal it was set. A console reporter
// that also keeps every result, so the table needs no second pass over the output.

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench
{
	class RatioTable : public benchmark::ConsoleReporter
	{
	public:
		void ReportRuns(const std::vector<Run>& runs) override;

		// Prints the table; false when a figure misses its run (a filter left it out) or its goal.
		bool Print() const;

	private:
		struct Result
		{
			double nanoseconds{ 0.0 };  // per iteration: the median of repetitions, else the one run
			std::map<std::string, double> counters;
			std::string label;
		};
		// By function name and arguments, as "BM_FillEditorIDMap/1000000".
		std::map<std::string, Result> _results;
		// The runs that could not measure, with what they said.
		std::map<std::string, std::string> _unmeasured;
	};
}
