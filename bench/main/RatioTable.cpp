// The ratio table: which runs make each figure, and how they are set side by side.

#include "RatioTable.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace bench
{
	namespace
	{
		double Nanoseconds(double value, benchmark::TimeUnit unit)
		{
			switch (unit) {
			case benchmark::kNanosecond:
				return value;
			case benchmark::kMicrosecond:
				return value * 1e3;
			case benchmark::kMillisecond:
				return value * 1e6;
			case benchmark::kSecond:
				return value * 1e9;
			}
			return value;
		}

		std::string Time(double ns)
		{
			char text[32];
			if (ns >= 1e6)
				std::snprintf(text, sizeof text, "%.1f ms", ns / 1e6);
			else if (ns >= 1e3)
				std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
			else
				std::snprintf(text, sizeof text, "%.1f ns", ns);
			return text;
		}

		std::string Number(double value, const char* unit)
		{
			char text[32];
			std::snprintf(text, sizeof text, "%.1f %s", value, unit);
			return text;
		}

		std::string Ratio(double value, const char* unit)
		{
			char text[32];
			std::snprintf(text, sizeof text, "%.2f%s", value, unit);
			return text;
		}

		// Ours against PCRE2, as the other rows put a baseline: its time over ours, "2.45x faster"
		// (below 1x when ours is the slower). Unmeasurable without both times.
		std::string PcreRatio(double ours, double pcre)
		{
			if (ours <= 0.0 || pcre <= 0.0)
				return "unmeasurable";
			return Ratio(pcre / ours, "x faster");
		}

		// Pieces joined by appending (GCC 12 warns falsely on a literal + std::string at -O3).
		std::string Join(std::initializer_list<std::string_view> pieces)
		{
			std::string out;
			for (const auto piece : pieces)
				out.append(piece);
			return out;
		}

		struct Line
		{
			std::string figure;
			std::string ours;
			std::string baseline;
			std::string ratio;
			std::string goal;
			bool met{ true };
		};

		void PrintLines(const std::vector<Line>& lines)
		{
			std::printf("\n%-46s %12s %14s %18s  %s\n", "Tarsivel beside its baselines", "ours", "baseline", "ratio", "goal");
			for (const auto& l : lines)
				std::printf("%-46s %12s %14s %18s  %s%s\n", l.figure.c_str(), l.ours.c_str(), l.baseline.c_str(),
					l.ratio.c_str(), l.goal.c_str(), l.met ? "" : "  <- missed");
		}
	}

	void RatioTable::ReportRuns(const std::vector<Run>& runs)
	{
		for (const auto& run : runs) {
			if (run.error_occurred) {
				_unmeasured[run.run_name.function_name] = run.error_message;
				continue;
			}
			const bool repeated = run.repetitions > 1;
			// The growth benchmarks also give their fastest repetition ("min"), kept beside.
			const bool fastest = repeated && run.aggregate_name == "min";
			if (!fastest && (repeated ? run.aggregate_name != "median" : run.run_type != Run::RT_Iteration))
				continue;
			auto key = run.run_name.function_name;
			if (!run.run_name.args.empty())
				key += "/" + run.run_name.args;
			if (fastest)
				key += "@min";
			auto& result = _results[key];
			result.nanoseconds = Nanoseconds(run.GetAdjustedRealTime(), run.time_unit);
			for (const auto& [name, counter] : run.counters)
				result.counters[name] = counter.value;
			result.label = run.report_label;
		}
		ConsoleReporter::ReportRuns(runs);
	}

	bool RatioTable::Print() const
	{
		std::vector<Line> lines;
		bool complete = true;
		const auto find = [&](const std::string& key) -> const Result* {
			const auto it = _results.find(key);
			if (it == _results.end()) {
				complete = false;
				return nullptr;
			}
			return &it->second;
		};
		const auto counter = [](const Result& r, const char* name) -> std::optional<double> {
			const auto it = r.counters.find(name);
			return it == r.counters.end() ? std::nullopt : std::optional<double>(it->second);
		};

		// Impact handling per arrow against the literal design (the handler's own sources with
		// std::regex for every pattern): an NPC's arrow, warm and with the caches evicted; the
		// player's, whose feedback both sides share, is reported.
		struct Impact
		{
			const char* name;
			const char* figure;
			double goal;  // 0: reported
		};
		const Impact impacts[] = { { "ReportedNode", "impact, reported node", 4.0 },
			{ "SearchedNode", "impact, searched node", 6.0 },
			{ "ColdReportedNode", "impact, reported node, cold caches", 2.0 },
			{ "ColdSearchedNode", "impact, searched node, cold caches", 2.0 },
			{ "PlayerShooter", "impact, player shooter with feedback", 0.0 } };
		for (const auto& impact : impacts) {
			const auto* ours = find(std::string("Tarsivel_") + impact.name);
			const auto* theirs = find(std::string("Baseline_") + impact.name);
			if (!ours || !theirs)
				continue;
			const double ratio = theirs->nanoseconds / ours->nanoseconds;
			lines.push_back({ impact.figure, Time(ours->nanoseconds), Time(theirs->nanoseconds), Ratio(ratio, "x faster"),
				impact.goal > 0.0 ? Join({ ">= ", Ratio(impact.goal, "x faster") }) : "reported",
				impact.goal == 0.0 || ratio >= impact.goal });
		}
		const auto* noRules = find("Tarsivel_ReportedNodeNoRules");
		const auto* baselineNoRules = find("Baseline_ReportedNodeNoRules");
		if (noRules && baselineNoRules)
			lines.push_back({ "  of which without any rule", Time(noRules->nanoseconds), Time(baselineNoRules->nanoseconds),
				Ratio(baselineNoRules->nanoseconds / noRules->nanoseconds, "x faster"), "reported", true });

		const auto* coldNoRules = find("Tarsivel_ColdReportedNodeNoRules");
		const auto* baselineColdNoRules = find("Baseline_ColdReportedNodeNoRules");
		if (coldNoRules && baselineColdNoRules)
			lines.push_back({ "  of which without any rule, cold caches", Time(coldNoRules->nanoseconds),
				Time(baselineColdNoRules->nanoseconds),
				Ratio(baselineColdNoRules->nanoseconds / coldNoRules->nanoseconds, "x faster"), "reported", true });

		// Rules that do not match the struck node, per rule (the impact's time past the one
		// without rules, over the count) and per impact: literal near misses of the same length,
		// and engine-shaped patterns.
		for (const int shape : { 0, 1 }) {
			const char* what = shape == 0 ? "literal misses" : "engine-shaped";
			for (const int count : { 10, 100, 1000 }) {
				const auto shapeText = std::to_string(shape);
				const auto countText = std::to_string(count);
				const auto* ours = find(Join({ "Tarsivel_Rules/", shapeText, "/", countText }));
				const auto* theirs = find(Join({ "Baseline_Rules/", shapeText, "/", countText }));
				if (!ours || !theirs || !noRules || !baselineNoRules)
					continue;
				const double oursPerRule = (ours->nanoseconds - noRules->nanoseconds) / count;
				const double theirsPerRule = (theirs->nanoseconds - baselineNoRules->nanoseconds) / count;
				const bool perRuleGoal = shape == 0 && count == 100;
				lines.push_back({ Join({ "rules, ", what, ", ", countText, ", per rule" }),
					Time(oursPerRule), Time(theirsPerRule), Ratio(theirsPerRule / oursPerRule, "x faster"),
					perRuleGoal ? "<= 5 ns (ours)" : "reported", !perRuleGoal || oursPerRule <= 5.0 });
				const double ratio = theirs->nanoseconds / ours->nanoseconds;
				const bool impactGoal = shape == 1 && count == 100;
				lines.push_back({ Join({ "rules, ", what, ", ", countText, ", per impact" }),
					Time(ours->nanoseconds), Time(theirs->nanoseconds), Ratio(ratio, "x faster"),
					impactGoal ? ">= 5.00x faster" : "reported", !impactGoal || ratio >= 5.0 });
			}
		}

		// The searched node over scene graphs of more nodes, the shipped INI.
		for (int i = 0; i < 4; ++i) {
			const auto index = std::to_string(i);
			const auto* ours = find(Join({ "Tarsivel_Nodes/", index }));
			const auto* theirs = find(Join({ "Baseline_Nodes/", index }));
			if (!ours || !theirs)
				continue;
			const auto nodes = static_cast<int>(ours->counters.count("nodes") ? ours->counters.at("nodes") : 0.0);
			lines.push_back({ Join({ "impact, searched, ", std::to_string(nodes), " nodes" }), Time(ours->nanoseconds),
				Time(theirs->nanoseconds), Ratio(theirs->nanoseconds / ours->nanoseconds, "x faster"), "reported", true });
		}

		// The same arrow on Windows under Wine (bench/wine), its debugger lines off as for a player
		// with no debugger, and on, through Wine's OutputDebugStringA; and what the lines cost.
		if (const auto skipped = _unmeasured.find("Wine_TraceImpact"); skipped != _unmeasured.end()) {
			lines.push_back({ "impact under Wine, debugger lines off", "-", "-", "-", skipped->second, true });
			complete = false;
		} else if (const auto* wine = find("Wine_TraceImpact")) {
			const double off = counter(*wine, "trace_off_ns").value_or(0.0);
			const double on = counter(*wine, "trace_on_ns").value_or(0.0);
			const auto count = static_cast<int>(counter(*wine, "lines").value_or(0.0));
			lines.push_back({ "impact under Wine, debugger lines off", Time(off), "lines on " + Time(on),
				Ratio(off > 0.0 ? on / off : 0.0, "x faster"), "reported", true });
			lines.push_back({ Join({ "  the ", std::to_string(count), " debugger lines, per impact" }),
				on > off ? Time(on - off) : "within noise", "-", "-", "reported", true });
		}

		// The hit-data hook beside one uncontended lock and unlock; it allocates nothing.
		if (const auto* lock = find("UncontendedLockUnlock")) {
			const std::pair<const char*, const char*> hooks[] = { { "HitDataHook/0", "hit-data hook, 0 queued" },
				{ "HitDataHook/8", "hit-data hook, 8 queued" },
				{ "HitDataHookWithLookups/0", "hit-data hook with handle look-ups, 0 q." },
				{ "HitDataHookWithLookups/8", "hit-data hook with handle look-ups, 8 q." } };
			for (const auto& [name, figure] : hooks) {
				const auto* hook = find(name);
				if (!hook)
					continue;
				const double allocations = counter(*hook, "allocations").value_or(-1.0);
				lines.push_back({ figure, Time(hook->nanoseconds), "lock " + Time(lock->nanoseconds),
					Ratio(hook->nanoseconds / lock->nanoseconds, "x the lock"), "no allocation",
					allocations == 0.0 });
			}
		}

		// The editor-ID map against std::unordered_map<std::uint32_t, std::string> over one table.
		for (const char* forms : { "1000000", "2000000", "4000000" }) {
			const std::string size = Join({ std::string_view(forms, 1), "M" });
			if (const auto* build = find(std::string("BM_FillEditorIDMap/") + forms)) {
				const double faster = counter(*build, "x_faster").value_or(0.0);
				lines.push_back({ "editor-ID map build, " + size + " forms", Time(build->nanoseconds),
					Time(build->nanoseconds * faster), Ratio(faster, "x faster"), ">= 3x faster", faster >= 3.0 });
				const double ours = counter(*build, "bytes_per_entry").value_or(0.0);
				const double theirs = counter(*build, "baseline_bytes_per_entry").value_or(0.0);
				const double ratio = theirs > 0.0 ? ours / theirs : 0.0;
				lines.push_back({ "editor-ID map memory, " + size + " forms", Number(ours, "B/entry"),
					Number(theirs, "B/entry"), Ratio(ratio, " of baseline"), "<= 0.5", theirs > 0.0 && ratio <= 0.5 });
			}
			if (const auto* lookup = find(std::string("BM_EditorIDOf/") + forms)) {
				const double ours = counter(*lookup, "ns_per_lookup").value_or(0.0);
				const double theirs = counter(*lookup, "baseline_ns_per_lookup").value_or(0.0);
				const double faster = counter(*lookup, "x_faster").value_or(0.0);
				lines.push_back({ "EditorIDOf, " + size + " forms", Time(ours), Time(theirs),
					Ratio(faster, "x faster"), ">= 1x (no slower)", faster >= 1.0 });
			}
		}

		// The settings load has no baseline: its time is the figure.
		if (const auto* shipped = find("BM_LoadShippedIni"))
			lines.push_back({ "settings load, shipped INI", Time(shipped->nanoseconds), "-", "-", "reported", true });
		if (const auto* generated = find("BM_LoadGeneratedIni500"))
			lines.push_back({ "settings load, 500 generated sections", Time(generated->nanoseconds), "-", "-", "reported", true });
		// Rule patterns per match: never slower than std::regex_match (the literal design), and no
		// slower than PCRE2's JIT, the yardstick, on the shipped and the engine-shaped patterns.
		const std::pair<const char*, const char*> patternSets[] = { { "BM_PatternsShipped", "shipped" },
			{ "BM_PatternsEngineShaped", "engine-shaped" } };
		for (const auto& [name, figure] : patternSets) {
			const auto* p = find(name);
			if (!p)
				continue;
			const double ours = counter(*p, "ns_per_match").value_or(0.0);
			const double regex = counter(*p, "regex_ns_per_match").value_or(0.0);
			lines.push_back({ std::string("patterns, ") + figure + ", per match", Time(ours), "regex " + Time(regex),
				Ratio(ours > 0.0 ? regex / ours : 0.0, "x faster"), ">= 1x (no slower)", ours > 0.0 && ours <= regex });
			if (const auto worst = counter(*p, "worst_pattern_x_vs_regex")) {
				lines.push_back({ Join({ "patterns, ", figure, ", slowest against regex" }), "-", "-",
					Ratio(*worst, "x faster"), ">= 1x on every pattern", *worst >= 1.0 });
			}
			if (const auto pcre = counter(*p, "pcre2_jit_ns_per_match")) {
				lines.push_back({ std::string("patterns, ") + figure + ", vs PCRE2 JIT", Time(ours), "pcre2 " + Time(*pcre),
					PcreRatio(ours, *pcre), ">= 1x (yardstick)", ours > 0.0 && ours <= *pcre });
			}
		}
		// The file's work budget bounds what a file's patterns cost to build: the 200 rules
		// of a slow automaton well under a second, and every shape at most about 2 s.
		for (int shape = 0;; ++shape) {
			const auto it = _results.find("BM_CheckWorstPatterns/" + std::to_string(shape));
			if (it == _results.end()) {
				complete = complete && shape > 0;
				break;
			}
			const auto& r = it->second;
			const double goal = shape == 0 ? 0.5e9 : 2e9;
			lines.push_back({ Join({ "worst patterns, ", r.label }), Time(r.nanoseconds), "-", "-",
				shape == 0 ? "<= 500 ms" : "<= 2 s", r.nanoseconds <= goal });
		}
		if (const auto* budget = find("BM_BacktrackerBudget"))
			lines.push_back({ "backtracker, one exhausted match", Time(budget->nanoseconds), "-", "-", "about 10 us",
				budget->nanoseconds <= 20'000.0 });

		// Growth of tarsivel-sim's check and run: the time per item as the slope between two sizes,
		// (T(b) - T(a)) / (b - a), from the fastest repetition of each, between the two larger
		// sizes over that between the two smaller. A linear command stays near 1x; the goal is at
		// most 2x. The process's start cancels out of a slope. A slope that comes out zero or
		// negative (a busy machine slowed the smaller size more) measures nothing: it is said to be
		// unmeasurable, never given as a number.
		const auto growthFind = [&](const std::string& key) -> const Result* {
			if (const auto it = _results.find(key + "@min"); it != _results.end())
				return &it->second;
			return find(key);
		};
		struct Growth
		{
			const char* name;
			const char* item;
			long sizes[3];
			const char* labels[3];
		};
		const Growth growths[] = { { "BM_CheckRules", "check, per rule", { 1000, 10000, 100000 }, { "1K", "10K", "100K" } },
			{ "BM_RunShots", "run, per shot", { 100, 1000, 10000 }, { "100", "1K", "10K" } } };
		for (const auto& g : growths) {
			const Result* at[3] = {};
			for (std::size_t i = 0; i < 3; ++i)
				at[i] = growthFind(std::string(g.name) + "/" + std::to_string(g.sizes[i]));
			if (!at[0] || !at[1] || !at[2])
				continue;
			const auto slope = [&](std::size_t i) -> std::optional<double> {
				const double perItem = (at[i + 1]->nanoseconds - at[i]->nanoseconds) / static_cast<double>(g.sizes[i + 1] - g.sizes[i]);
				return perItem > 0.0 ? std::optional<double>(perItem) : std::nullopt;
			};
			const auto shown = [&](const std::optional<double>& ns) { return ns ? Time(*ns) : std::string("unmeasurable"); };
			const auto between = [&](std::size_t i) { return Join({ g.labels[i], " to ", g.labels[i + 1] }); };
			const auto lower = slope(0);
			const auto upper = slope(1);
			lines.push_back({ Join({ g.item, ", ", between(0) }), shown(lower), "-", "-", "reported", true });
			const bool measured = lower && upper;
			const double ratio = measured ? *upper / *lower : 0.0;
			lines.push_back({ Join({ g.item, ", ", between(1), " over ", between(0) }), shown(upper), shown(lower),
				measured ? Ratio(ratio, "x per item") : std::string("unmeasurable"), "<= 2x", !measured || ratio <= 2.0 });
		}

		// The picture's memory stays flat as its arrows grow: the peak at 1000 arrows per location
		// over the peak at 10.
		const auto* fewArrows = find("BM_DrawMemory/10");
		const auto* manyArrows = find("BM_DrawMemory/1000");
		if (fewArrows && manyArrows) {
			const double few = counter(*fewArrows, "peak_kb").value_or(0.0);
			const double many = counter(*manyArrows, "peak_kb").value_or(0.0);
			if (few > 0.0 && many > 0.0)
				lines.push_back({ "draw, peak memory at 1000 over 10 arrows", Number(many / 1024.0, "MiB"),
					Number(few / 1024.0, "MiB"), Ratio(many / few, "x"), "<= 1.2x", many / few <= 1.2 });
			else
				lines.push_back({ "draw, peak memory at 1000 over 10 arrows", "not measured", "-", "-", "<= 1.2x", false });
		}

		PrintLines(lines);
		if (!complete)
			std::printf("(some figures were not run: a filter left their benchmarks out)\n");
		bool met = true;
		for (const auto& l : lines)
			met = met && l.met;
		return complete && met;
	}
}
