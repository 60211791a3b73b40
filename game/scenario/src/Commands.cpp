// The commands, their usage and their arguments. A scenario is checked whole before the game
// starts (and its INI, in Session), so a mistake never half-runs it.
#include "scenario/Commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "Settings.h"
#include "host/ExitCodes.h"
#include "scenario/Check.h"
#include "scenario/Play.h"
#include "scenario/Read.h"
#include "scenario/Skeleton.h"

#include "CommandLine.h"
#include "DrawCommand.h"
#include "Session.h"

namespace scenario
{
	namespace fs = std::filesystem;

	namespace
	{
		// The usage text of run states this default in words, so the two have to change together.
		constexpr std::uint32_t kDefaultSeed = 1;
		// Drives IsCommand, CommandNames and CommandsUsage. A new entry also needs its branch in
		// CommandUsage and in RunCommand, or it is listed with an empty usage and then refused as
		// unknown.
		constexpr std::string_view kCommands[] = { "run", "check", "draw", "nodes" };

		using detail::Arguments;
		using detail::DataDir;
		using detail::PlayInGame;
		using detail::Session;
		using detail::Shown;

		// An INI the game could not read is named in words before the game is prepared.
		bool IniReadable(const fs::path& ini, std::ostream& err)
		{
			const auto read = Settings::ReadFileText(ini);
			if (read.problem.empty())
				return true;
			err << "tarsivel-sim: the INI " << Shown(ini) << ' ' << read.problem << '\n';
			return false;
		}

		// Settles everything that can fail on bad input first: the argument count, the scenario,
		// then whether the INI can be read. Only then does PlayInGame get the scenario, with a
		// callback that writes the report.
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
				return host::kExitBadInput;
			}
			auto& scenario = *read.scenario;
			scenario.path = Shown(path);
			// The command line wins over the scenario, and the scenario over the shipped INI.
			const auto ini = args.ini ? fs::path{ *args.ini } : scenario.ini ? *scenario.ini : DataDir() / "Tarsivel.ini";
			// Tests whether a seed was given, not its value, so --seed 0 is used as it stands and
			// does not fall through to the scenario's.
			const auto seed = args.seed ? *args.seed : scenario.seed.value_or(kDefaultSeed);
			if (!IniReadable(ini, err))
				return host::kExitBadInput;
			// The INI's path is made absolute here, so from now on it does not depend on the
			// working directory.
			return PlayInGame(scenario, Session{ fs::absolute(ini), seed, args.loader, true }, program, err, [&](Report& report) -> int {
				if (args.json)
					WriteJson(out, report);
				else
					WriteTable(out, report);
				out.flush();
				return host::kExitOk;
			});
		}

		// Needs neither a scenario nor the loader, which is why the loader's options are refused
		// here instead of passed on. CheckIni works on the bytes of the file, the writers print
		// what it found, and the exit code comes from the same counts, so --strict has to reach
		// both.
		int Check(const Arguments& args, std::ostream& out, std::ostream& err)
		{
			if (args.positional.size() != 1 || !args.loader.empty()) {
				err << "tarsivel-sim check: one INI, and no options but --strict and --json\n\n"
					<< CommandUsage("check", "tarsivel-sim");
				return host::kExitUsage;
			}
			const fs::path path{ args.positional[0] };
			const auto read = Settings::ReadFileText(path);
			if (!read.problem.empty()) {
				err << "tarsivel-sim: " << path.string() << ' ' << read.problem << '\n';
				return host::kExitBadInput;
			}
			const auto check = CheckIni(read.bytes);
			if (args.json)
				WriteCheckJson(out, path, check, args.strict);
			else
				WriteCheck(out, path, check, args.strict);
			return CheckExitCode(check, args.strict);
		}

		// Walks the skeleton twice: once for the width of the name column, once to print. The tree
		// order of HumanoidSkeleton, parents first, is what makes the indentation read as a tree.
		int Nodes(const Arguments& args, std::ostream& out, std::ostream& err)
		{
			if (!args.positional.empty() || !args.loader.empty()) {
				err << "tarsivel-sim nodes: takes no arguments\n\n" << CommandUsage("nodes", "tarsivel-sim");
				return host::kExitUsage;
			}
			out << "The humanoid skeleton (\"skeleton\": \"humanoid\"), offsets from the actor's feet (x right, y forward, z "
				   "up):\n";
			// The widest name with its indentation of two blanks per level: a name of 8 letters at
			// depth 3 needs 2 * 3 + 8 = 14. Leaves are measured too, though not printed, so the
			// column can be wider than the rows need.
			std::size_t width = 0;
			for (const auto& node : HumanoidSkeleton())
				width = std::max(width, 2 * node.depth + node.name.size());
			for (const auto& node : HumanoidSkeleton()) {
				// The game never reports a mesh as struck, so its name is of no use as a
				// scenario's "node".
				if (node.leaf)
					continue;
				// The first field prints an empty string padded to the indentation, the second
				// pads the name to the rest of the column. The subtraction cannot wrap below zero,
				// because width is at least 2 * depth for every node. Each nested {} takes the
				// argument right after the one it pads, so the order of the arguments matters.
				out << fmt::format("  {:<{}}{:<{}} {:>5g} {:>5g} {:>5g}{}\n", "", 2 * node.depth, node.name,
					width - 2 * node.depth, node.offset[0], node.offset[1], node.offset[2], node.hitbox ? "  hitbox" : "");
			}
			return host::kExitOk;
		}
	}

	void FindDataDir(const fs::path& program)
	{
		detail::FindDataDir(program);
	}

	// Call FindDataDir first: where no default folder is built in, the slot is empty until then
	// and this would be a bare file name, looked up in the working directory.
	fs::path ShippedIni()
	{
		return DataDir() / "Tarsivel.ini";
	}

	// An exact match, letter case included. It is false for address-data, which CommandNames lists
	// but this table does not hold.
	bool IsCommand(std::string_view word)
	{
		return std::find(std::begin(kCommands), std::end(kCommands), word) != std::end(kCommands);
	}

	std::string CommandNames()
	{
		std::string names;
		for (const auto command : kCommands)
			names += std::string(command) + ", ";
		// Every name above ends in a comma and a blank, so the last one joins on directly: "run,
		// check, draw, nodes, address-data".
		return names + "address-data";
	}

	// Gives an empty string for a word that is no command, so callers may pass on what the user
	// typed. The defaults shown are real paths from DataDir, so FindDataDir should have run
	// before.
	std::string CommandUsage(std::string_view command, const std::string& program)
	{
		const auto scenario = Shown(DataDir() / "scenarios" / "default.json");
		const auto ini = Shown(DataDir() / "Tarsivel.ini");
		if (command == "run")
			return fmt::format(
				"Usage: {0} run [SCENARIO] [--ini FILE] [--json] [--seed N] [loader options]\n"
				"  Plays a scenario (default {1}) through the plug-in and reports, shot by shot,\n"
				"  what the game did; --json gives the report to scripts. The INI is --ini, else the\n"
				"  scenario's \"ini\", else {2}; an INI with errors stops the run before the game.\n"
				"  --seed fixes the percent rolls (default: the scenario's \"seed\", else 1). The loader's\n"
				"  options (--runtime, --plugin, --game-dir, --documents ...) are those of `{0} --help`.\n"
				"  Scenario files are described in docs/scenarios.md.\n",
				program, scenario, ini);
		if (command == "check")
			return fmt::format(
				"Usage: {0} check INI [--strict] [--json]\n"
				"  Reads INI with the plug-in's own parser and lists, each with its line, every error (the\n"
				"  game would stop at start-up) and every warning: a mistake the game reads without a word,\n"
				"  and what it makes of it. The warnings change nothing; the game reads the file as they\n"
				"  say. --strict counts a warning as an error; --json lists the findings for scripts.\n",
				program);
		if (command == "draw")
			return fmt::format(
				"Usage: {0} draw [--ini FILE] [-o FILE] [--seed N] [--arrows N] [--scenario FILE --actor ID]\n"
				"       [loader options]\n"
				"  An SVG (default -o Tarsivel.svg) of a skeleton, each hit location coloured by the damage\n"
				"  multiplier the INI (default {1}) gives; the multipliers are measured, N arrows\n"
				"  (default {2}, at most {3}) fired at every location through the plug-in. Without\n"
				"  --scenario: the humanoid, a default NPC shot by the player with a hunting bow. With\n"
				"  --scenario FILE --actor ID: that actor of the scenario (its skeleton with its own nodes,\n"
				"  race, sex, keywords, worn armour and effects), shot by the shooter, weapon and ammunition\n"
				"  of the scenario's first shot at it, amid the scenario's forms and perks.\n",
				program, ini, detail::kPictureArrows, detail::kMostPictureArrows);
		if (command == "nodes")
			return fmt::format(
				"Usage: {0} nodes\n"
				"  Lists the node names of the humanoid skeleton, with their offsets from the actor's feet\n"
				"  and whether they have a hitbox, for \"node\" in a scenario.\n",
				program);
		return {};
	}

	std::string CommandsUsage(const std::string& program)
	{
		std::string text;
		for (const auto command : kCommands)
			text += CommandUsage(command, program);
		return text;
	}

	// The entry point of the commands. The data folder is found first, because the usage texts as
	// well as the commands name files in it. An empty argument list gives an empty command name
	// and ends at the unknown-command message.
	int RunCommand(const std::vector<std::string>& args, const fs::path& program, std::ostream& out, std::ostream& err)
	{
		detail::FindDataDir(program);
		const auto parsed = detail::ParseArguments(args);
		const auto& name = parsed.command;
		// Help comes before the parse error and before any command runs, so it has no side
		// effects.
		if (parsed.help) {
			out << CommandUsage(name, "tarsivel-sim") << '\n' << host::kExitCodesText;
			return host::kExitOk;
		}
		if (!parsed.error.empty()) {
			err << "tarsivel-sim " << name << ": " << parsed.error << "\n\n" << CommandUsage(name, "tarsivel-sim");
			return host::kExitUsage;
		}
		if (name == "run")
			return RunScenario(parsed, program, out, err);
		if (name == "check")
			return Check(parsed, out, err);
		if (name == "draw")
			return detail::Draw(parsed, program, out, err);
		if (name == "nodes")
			return Nodes(parsed, out, err);
		err << "tarsivel-sim: unknown command: " << name << " (the commands: " << CommandNames() << ")\n";
		return host::kExitUsage;
	}
}
