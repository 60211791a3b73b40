// The commands and their arguments. A scenario is checked whole before the game starts (and
// its INI, in Session), so a mistake never half-runs it.
#include "scenario/Commands.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include <fmt/format.h>

#include "Settings.h"
#include "host/Run.h"
#include "scenario/Check.h"
#include "scenario/Picture.h"
#include "scenario/Play.h"
#include "scenario/Read.h"
#include "scenario/Skeleton.h"

#include "Session.h"

namespace scenario
{
	namespace fs = std::filesystem;

	namespace
	{
		constexpr std::uint32_t kDefaultSeed = 1;
		constexpr std::size_t kPictureArrows = 200;

		using detail::PlayInGame;
		using detail::Session;
		using detail::Shown;

		// The shipped INI and scenarios: a "data" folder beside the program when it holds the INI
		// (the tool copied somewhere on its own, as on a mod author's Windows machine), else the
		// source tree's. Set once, when a command starts.
		fs::path& DataDirSlot()
		{
			static fs::path dir{ TARSIVEL_DATA_DIR };
			return dir;
		}
		fs::path DataDir() { return DataDirSlot(); }
		void FindDataDir(const fs::path& program)
		{
			std::error_code error;
			const auto beside = program.parent_path() / "data";
			if (fs::is_regular_file(beside / "Tarsivel.ini", error))
				DataDirSlot() = beside;
		}

		struct Arguments
		{
			std::vector<std::string> positional;
			std::optional<fs::path> ini;
			std::optional<fs::path> output;
			std::optional<std::uint32_t> seed;
			std::size_t arrows{ kPictureArrows };
			bool json{ false };
			bool help{ false };
			std::vector<std::string> loader;  // passed on to the loader's own options
			std::string error;
		};

		std::optional<std::uint32_t> ParseCount(const std::string& text)
		{
			if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
				return std::nullopt;
			const auto value = std::stoull(text);
			if (value > 0xFFFFFFFFULL)
				return std::nullopt;
			return static_cast<std::uint32_t>(value);
		}

		Arguments Parse(const std::vector<std::string>& args)
		{
			// The loader's options that take a value.
			static const std::vector<std::string> kLoaderValues = { "--runtime", "--game-dir", "--documents", "--plugin",
				"--address-data", "--message", "--branch-pool", "--other-site", "--site-bytes", "--site-layout", "--chained" };
			Arguments parsed;
			for (std::size_t i = 1; i < args.size(); ++i) {
				const auto& arg = args[i];
				const auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
				if (arg == "--help" || arg == "-h") {
					parsed.help = true;
				} else if (arg == "--json") {
					parsed.json = true;
				} else if (arg == "--ini" || arg == "-o" || arg == "--output" || arg == "--seed" || arg == "--arrows") {
					const auto* text = value();
					if (!text) {
						parsed.error = arg + " needs a value";
						return parsed;
					}
					if (arg == "--ini") {
						parsed.ini = *text;
					} else if (arg == "-o" || arg == "--output") {
						parsed.output = *text;
					} else {
						const auto number = ParseCount(*text);
						if (!number || (arg == "--arrows" && *number == 0)) {
							parsed.error = fmt::format("bad {}: {}", arg.substr(2), *text);
							return parsed;
						}
						if (arg == "--seed")
							parsed.seed = *number;
						else
							parsed.arrows = *number;
					}
				} else if (arg.starts_with("-")) {
					parsed.loader.push_back(arg);
					if (std::find(kLoaderValues.begin(), kLoaderValues.end(), arg) != kLoaderValues.end())
						if (const auto* text = value())
							parsed.loader.push_back(*text);
				} else {
					parsed.positional.push_back(arg);
				}
			}
			return parsed;
		}

		// An INI the game could not read is named in words before the game is prepared.
		bool IniReadable(const fs::path& ini, std::ostream& err)
		{
			const auto read = Settings::ReadFileText(ini);
			if (read.problem.empty())
				return true;
			err << "tarsivel-sim: the INI " << Shown(ini) << ' ' << read.problem << '\n';
			return false;
		}

		int RunScenario(const Arguments& args, const fs::path& program, std::ostream& out, std::ostream& err)
		{
			if (args.positional.size() > 1) {
				err << "tarsivel-sim run: one scenario at a time\n";
				return host::kExitUsage;
			}
			const fs::path path = args.positional.empty() ? DataDir() / "scenarios" / "default.json" : fs::path{ args.positional[0] };
			auto read = ReadScenario(path);
			if (!read.scenario) {
				WriteErrors(err, Shown(path), read.errors);
				err << read.errors.size() << (read.errors.size() == 1 ? " mistake" : " mistakes")
					<< " in the scenario; nothing was run.\n";
				return kExitBadInput;
			}
			auto& scenario = *read.scenario;
			scenario.path = Shown(path);
			const auto ini = args.ini ? *args.ini : scenario.ini ? *scenario.ini : DataDir() / "Tarsivel.ini";
			const auto seed = args.seed ? *args.seed : scenario.seed.value_or(kDefaultSeed);
			if (!IniReadable(ini, err))
				return kExitBadInput;
			return PlayInGame(scenario, Session{ fs::absolute(ini), seed, args.loader, true }, program, err, [&](Report& report) -> int {
				if (args.json)
					WriteJson(out, report);
				else
					WriteTable(out, report);
				out.flush();
				return 0;
			});
		}

		int Check(const Arguments& args, std::ostream& out, std::ostream& err)
		{
			if (args.positional.size() != 1 || !args.loader.empty()) {
				err << "Usage: tarsivel-sim check INI\n";
				return host::kExitUsage;
			}
			const fs::path path{ args.positional[0] };
			const auto read = Settings::ReadFileText(path);
			if (!read.problem.empty()) {
				err << "tarsivel-sim: " << path.string() << ' ' << read.problem << '\n';
				return kExitBadInput;
			}
			const auto check = CheckIni(read.bytes);
			WriteCheck(out, path, check);
			return check.errors.empty() ? 0 : kExitIniErrors;
		}

		int Draw(const Arguments& args, const fs::path& program, std::ostream& out, std::ostream& err)
		{
			if (!args.positional.empty()) {
				err << "Usage: tarsivel-sim draw [--ini FILE] [-o FILE]\n";
				return host::kExitUsage;
			}
			const auto output = fs::absolute(args.output.value_or("Tarsivel.svg"));
			const auto outputName = Shown(output);
			const auto ini = fs::absolute(args.ini.value_or(DataDir() / "Tarsivel.ini"));
			if (!IniReadable(ini, err))
				return kExitBadInput;
			auto scenario = PictureScenario(args.arrows);
			scenario.path = "(the picture's shots)";
			// The picture needs only the damage of each arrow.
			return PlayInGame(scenario, Session{ ini, args.seed.value_or(kDefaultSeed), args.loader, false }, program, err,
				[&](Report& report) -> int {
				const auto measured = Measure(scenario, report);
				std::ofstream file{ output, std::ios::binary | std::ios::trunc };
				file << DrawSvg(measured);
				if (!file) {
					err << "tarsivel-sim: cannot write " << output.string() << '\n';
					return kExitBadInput;
				}
				out << "Wrote " << outputName << ": " << measured.locations.size() << " hit locations, "
					<< measured.arrows << " arrows each, with " << report.ini << '\n';
				for (const auto& location : measured.locations) {
					out << fmt::format("  {:<24} x{:.3g}", location.node, location.Mean());
					if (location.multipliers.size() > 1)
						out << " (on average; it varies with the percent rolls)";
					out << '\n';
				}
				return 0;
			});
		}

		int Nodes(std::ostream& out)
		{
			out << "The humanoid skeleton (\"skeleton\": \"humanoid\"), offsets from the actor's feet (x right, y forward, z "
				   "up):\n";
			std::size_t width = 0;
			for (const auto& node : HumanoidSkeleton())
				width = std::max(width, 2 * node.depth + node.name.size());
			for (const auto& node : HumanoidSkeleton()) {
				if (node.leaf)
					continue;
				out << fmt::format("  {:<{}}{:<{}} {:>5g} {:>5g} {:>5g}{}\n", "", 2 * node.depth, node.name,
					width - 2 * node.depth, node.offset[0], node.offset[1], node.offset[2], node.hitbox ? "  hitbox" : "");
			}
			return 0;
		}
	}

	bool IsCommand(std::string_view word)
	{
		return word == "run" || word == "check" || word == "draw" || word == "nodes";
	}

	std::string CommandsUsage(const std::string& program)
	{
		return fmt::format(
			"Usage: {0} run [SCENARIO] [--ini FILE] [--json] [--seed N] [loader options]\n"
			"       {0} check INI\n"
			"       {0} draw [--ini FILE] [-o FILE] [--seed N] [--arrows N] [loader options]\n"
			"       {0} nodes\n"
			"\n"
			"  run     plays a scenario (default {1}) through the plug-in and reports, shot by\n"
			"          shot, what the game did; --json for scripts. The INI is --ini, else the\n"
			"          scenario's \"ini\", else {2}. --seed fixes the percent rolls (default: the\n"
			"          scenario's \"seed\", else 1).\n"
			"  check   lists every error of a Tarsivel.ini with its line; exit status 1 if any.\n"
			"  draw    an SVG of the skeleton, each hit location coloured by the damage multiplier\n"
			"          the INI gives the player's arrows against a default NPC (default -o Tarsivel.svg).\n"
			"  nodes   the humanoid skeleton's node names, for \"node\" in a scenario.\n"
			"\n"
			"Exit status: 0 done, 1 errors in the INI, 2 usage, 3 the game could not start, 4 a bad scenario or file.\n"
			"Scenario files are described in docs/scenarios.md.\n",
			program, Shown(DataDir() / "scenarios" / "default.json"), Shown(DataDir() / "Tarsivel.ini"));
	}

	int RunCommand(const std::vector<std::string>& args, const fs::path& program, std::ostream& out, std::ostream& err)
	{
		FindDataDir(program);
		const auto parsed = Parse(args);
		const auto name = args.empty() ? std::string{} : args.front();
		if (parsed.help) {
			out << CommandsUsage("tarsivel-sim");
			return 0;
		}
		if (!parsed.error.empty()) {
			err << "tarsivel-sim " << name << ": " << parsed.error << "\n\n" << CommandsUsage("tarsivel-sim");
			return host::kExitUsage;
		}
		if (name == "run")
			return RunScenario(parsed, program, out, err);
		if (name == "check")
			return Check(parsed, out, err);
		if (name == "draw")
			return Draw(parsed, program, out, err);
		if (name == "nodes")
			return Nodes(out);
		err << CommandsUsage("tarsivel-sim");
		return host::kExitUsage;
	}
}
