// The commands: their arguments, and the run of the game that run and draw share. A scenario
// and its INI are checked whole before the game starts, so a mistake never half-runs it.
#include "scenario/Commands.h"

#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "host/Options.h"
#include "host/Run.h"
#include "scenario/Check.h"
#include "scenario/Picture.h"
#include "scenario/Play.h"
#include "scenario/Read.h"
#include "scenario/Skeleton.h"

namespace scenario
{
	namespace fs = std::filesystem;

	namespace
	{
		constexpr std::uint32_t kDefaultSeed = 1;
		constexpr std::size_t kPictureArrows = 200;

		fs::path DataDir() { return TARSIVEL_DATA_DIR; }

		std::optional<std::string> ReadText(const fs::path& path)
		{
			std::ifstream file{ path, std::ios::binary };
			if (!file)
				return std::nullopt;
			std::ostringstream text;
			text << file.rdbuf();
			return text.str();
		}

		// What a path is called in messages: as short as it can be from where the user is.
		std::string Shown(const fs::path& path)
		{
			std::error_code error;
			const auto relative = fs::proximate(path, error);
			if (error || relative.empty() || *relative.begin() == "..")
				return fs::weakly_canonical(path, error).string();
			return relative.string();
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
				"--address-data", "--message", "--branch-pool" };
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

		// The folder a run works in, removed afterwards when the run made it.
		class GameFolder
		{
		public:
			GameFolder() = default;
			GameFolder(const GameFolder&) = delete;
			GameFolder& operator=(const GameFolder&) = delete;
			~GameFolder()
			{
				std::error_code error;
				if (!_returnTo.empty())
					fs::current_path(_returnTo, error);
				if (!_made.empty())
					fs::remove_all(_made, error);
			}

			bool Prepare(host::Options& options, std::ostream& err)
			{
				std::error_code error;
				_returnTo = fs::current_path(error);
				if (!options.gameDir) {
					auto pattern = (fs::temp_directory_path(error) / "tarsivel-run-XXXXXX").string();
					if (!::mkdtemp(pattern.data())) {
						err << "tarsivel-sim: cannot create a temporary game folder\n";
						return false;
					}
					_made = pattern;
					options.gameDir = _made;
				}
				options.gameDir = fs::absolute(*options.gameDir);
				// The plug-in writes its log in the Documents folder and cannot start without one.
				if (!options.documents)
					options.documents = *options.gameDir / "Documents";
				fs::create_directories(*options.documents, error);
				if (error) {
					err << "tarsivel-sim: cannot create " << options.documents->string() << ": " << error.message() << '\n';
					return false;
				}
				return true;
			}

		private:
			fs::path _returnTo;
			fs::path _made;
		};

		// The game with the plug-in and `ini`, `scenario`'s world and its shots; `done` gets the
		// report and gives the exit code.
		int Play(const Scenario& scenario, const fs::path& ini, std::uint32_t seed, const std::vector<std::string>& loader,
			const fs::path& program, std::ostream& err, bool feedback, const std::function<int(Report&)>& done)
		{
			const auto text = ReadText(ini);
			if (!text) {
				err << "tarsivel-sim: cannot read the INI " << Shown(ini) << '\n';
				return kExitBadInput;
			}
			// Named before the game's folder becomes the working directory.
			const auto iniName = Shown(ini);
			const auto check = CheckIni(*text);
			if (!check.errors.empty()) {
				err << "The INI has errors; the game would stop at start-up, so nothing was run:\n";
				WriteCheck(err, iniName, check);
				return kExitIniErrors;
			}

			auto parsed = host::ParseOptions(loader);
			if (!parsed.options) {
				err << "tarsivel-sim: " << parsed.error << '\n';
				return host::kExitUsage;
			}
			auto options = *parsed.options;
			options.ini = fs::absolute(ini);
			GameFolder folder;
			if (!folder.Prepare(options, err))
				return host::kExitSetup;

			World world;
			bool played = false;
			host::RunHooks hooks;
			hooks.booted = [&] {
				try {
					world = BuildWorld(scenario);
					return true;
				} catch (const std::exception& e) {
					err << "tarsivel-sim: cannot build the scenario's world: " << e.what() << '\n';
					return false;
				}
			};
			hooks.ready = [&](bool loaded) -> int {
				if (!loaded) {
					err << "tarsivel-sim: the plug-in did not install its patches; see its log\n";
					return host::kExitSetup;
				}
				// The plug-in's percent rolls draw from the C library's generator, which it
				// shares with this process and never seeds itself.
				std::srand(seed);
				auto report = PlayShots(scenario, world, feedback);
				report.ini = iniName;
				report.seed = seed;
				report.ruleLines = check.ruleLines;
				played = true;
				return done(report);
			};
			std::ostringstream progress;
			auto code = host::Run(options, program, progress, err, hooks);
			if (code == host::kExitOk && !played) {
				err << "tarsivel-sim: the plug-in refused to load:\n" << progress.str();
				code = host::kExitSetup;
			} else if (code == host::kExitSetup) {
				err << progress.str();
			}
			return code;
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
			return Play(scenario, fs::absolute(ini), seed, args.loader, program, err, true, [&](Report& report) -> int {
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
			const auto text = ReadText(path);
			if (!text) {
				err << "tarsivel-sim: cannot read " << path.string() << '\n';
				return kExitBadInput;
			}
			const auto check = CheckIni(*text);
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
			auto scenario = PictureScenario(args.arrows);
			scenario.path = "(the picture's shots)";
			// The picture needs only the damage of each arrow.
			return Play(scenario, ini, args.seed.value_or(kDefaultSeed), args.loader, program, err, false, [&](Report& report) -> int {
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
