// The INI as a whole, through the plug-in's own load: the bytes are written where the game
// keeps Tarsivel.ini and Settings::Load reads them. A rejected file must end in a fatal report
// with a configuration message; the checker's path (Parse, errors as values) must agree with
// the load on whether the file is rejected and with which message. The check, with its
// warnings, reads the same bytes.
//
// With TARSIVEL_FUZZ_LOAD_MS set, a slow load is a finding too: each input's load time is
// written ("load: N ms") and an input whose load takes longer fails the run. The file's pattern
// budgets bound the load's work; this finds what they do not charge. The instrumented build
// runs some fifteen times slower than the game's, and each input is read three times (the
// load, the parse and the check), so each gets a twentieth of the file's work budget: an input
// that spends all of it stays well inside libFuzzer's 10 s per input on a busy machine.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FatalTrap.h"
#include "Settings.h"
#include "scenario/Check.h"

namespace
{
	std::filesystem::path gGameDir;
	double gLoadBudgetMs = 0.0;  // 0: load times are not watched

	constexpr Settings::PatternBudgets kShare{ .work = Settings::PatternBudgets{}.work / 20,
		.automatonWork = Settings::PatternBudgets{}.automatonWork / 20 };

	void RemoveGameDir()
	{
		std::error_code ignored;
		std::filesystem::current_path(gGameDir.parent_path(), ignored);
		std::filesystem::remove_all(gGameDir, ignored);
	}

	void WriteIni(std::string_view bytes)
	{
		std::ofstream out(Settings::kIniPath.data(), std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		if (!out)
			fuzz::Fail("cannot write the INI file");
	}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// A game folder of our own: Load reads the INI relative to the working directory.
	std::string dir = (std::filesystem::temp_directory_path() / "tarsivel-fuzz-ini-XXXXXX").string();
	if (!::mkdtemp(dir.data()))
		fuzz::Fail("cannot make a game folder");
	gGameDir = dir;
	std::filesystem::create_directories(gGameDir / std::filesystem::path(Settings::kIniPath).parent_path());
	std::filesystem::current_path(gGameDir);
	std::atexit(RemoveGameDir);
	if (const char* budget = std::getenv("TARSIVEL_FUZZ_LOAD_MS"))
		gLoadBudgetMs = std::strtod(budget, nullptr);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string_view bytes(reinterpret_cast<const char*>(data), size);
	WriteIni(bytes);

	Settings::Reset();
	const auto start = std::chrono::steady_clock::now();
	const auto fatal = fuzz::Trap([] {
		const Settings::PatternBudgetScope budget(kShare);
		Settings::Load();
	});
	const auto rules = Settings::LocationRules.size();
	if (gLoadBudgetMs > 0.0) {
		const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
		std::fprintf(stderr, "load: %.1f ms\n", ms);
		if (ms > gLoadBudgetMs) {
			char detail[96];
			std::snprintf(detail, sizeof detail, "%.0f ms, past the budget of %.0f ms", ms, gLoadBudgetMs);
			fuzz::Fail("the load was slow", detail);
		}
	}

	Settings::Reset();
	Settings::ErrorSink sink;
	{
		const Settings::PatternBudgetScope budget(kShare);
		Settings::Parse(bytes, sink);
	}

	if (fatal) {
		if (!fuzz::IsConfigurationMessage(*fatal))
			fuzz::Fail("the load ended with an unknown message", *fatal);
		if (sink.errors.empty())
			fuzz::Fail("the load failed but the checker found no error", *fatal);
		if (sink.errors.front().message != *fatal)
			fuzz::Fail("the checker's first error is not the load's", sink.errors.front().message);
	} else {
		if (!sink.errors.empty())
			fuzz::Fail("the checker found an error the load accepted", sink.errors.front().message);
		if (Settings::LocationRules.size() != rules)
			fuzz::Fail("the load and the checker built different rule counts");
		for (const auto& rule : Settings::LocationRules) {
			if (rule.name.size() < 9)
				fuzz::Fail("a rule from a section not named Location<digits>", rule.name);
		}
	}
	// The check reads the same bytes, with its warnings; each finding stands on a line of the text.
	const auto check = [&] {
		const Settings::PatternBudgetScope budget(kShare);
		return scenario::CheckIni(bytes);
	}();
	const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
	for (const auto& finding : check.findings)
		if (finding.line > lines)
			fuzz::Fail("a finding past the text's last line", finding.text);
	if (check.errors.size() < sink.errors.size())
		fuzz::Fail("the check found fewer errors than the parser");
	Settings::Reset();
	return 0;
}
