// The doctor's and make-game's arguments and usage.
#include "doctor/Commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "Diagnosis.h"
#include "MakeGame.h"
#include "Report.h"
#include "host/ExitCodes.h"
#include "host/Options.h"
#include "host/System.h"
#include "scenario/Commands.h"

namespace doctor
{
	namespace
	{
		// IsCommand(), CommandNames() and RunCommand() share these two words, so a renamed command
		// stays the same in all three. The usage texts and error prefixes spell the names out
		// themselves and have to be changed by hand.
		constexpr std::string_view kDoctor = "doctor";
		constexpr std::string_view kMakeGame = "make-game";
		// The loader's options that change the game folder or the game's code.
		constexpr std::string_view kFolderOptions[] = { "--runtime", "--site-layout", "--site-bytes", "--other-site",
			"--no-address-data", "--address-data", "--ini", "--plugin" };

		std::string DoctorUsage(const std::string& program)
		{
			// {0} is the program's name. CommandsUsage() passes on its caller's, while the error
			// paths and --help here give "tarsivel-sim".
			return fmt::format(
				"Usage: {0} doctor GAME_FOLDER [--json]\n"
				"  Reads a game folder (the one that holds SkyrimSE.exe) and says whether Tarsivel will load\n"
				"  and patch that game, and if not, why. One line per check, each ok, warn or FAIL: the game\n"
				"  and its version, Steam or GOG; the script extender and its build for that version; the\n"
				"  Address Library, its version and every id Tarsivel uses; Data/SKSE/Plugins/Tarsivel.dll\n"
				"  by the script extender's own rules; Tarsivel.ini, as `check` reads it; the four hook sites\n"
				"  in SkyrimSE.exe's own bytes. The last line is the verdict. It reads files only, and runs and\n"
				"  changes nothing. --json gives one object: verdict, reason, runtime, checks and sites.\n"
				"  Exit status 0 when Tarsivel would load and patch the game, 5 when it would not, 4 when the\n"
				"  folder is no game folder or a file in it cannot be read.\n",
				program);
		}

		std::string MakeGameUsage(const std::string& program)
		{
			// The format has three arguments: the program, the plug-in's file name, and a closing
			// note that depends on the platform. Both branches of the #ifdef must supply the
			// third, because {2} stands in the text on every system.
			return fmt::format(
				"Usage: {0} make-game DIR [--runtime VERSION] [--site-layout LAYOUT] [--site-bytes SITE]\n"
				"       [--other-site SITE] [--no-address-data | --address-data FILE] [--ini FILE] [--plugin PATH]\n"
				"  Writes a game folder of the simulated game as a player's could be: SkyrimSE.exe (a PE file\n"
				"  with the game's code at its offsets and its version resource), steam_api64.dll unless the\n"
				"  runtime is GOG's, skse64_loader.exe and the script extender's DLL for the runtime, the\n"
				"  address library, the plug-in as Data/SKSE/Plugins/Tarsivel.dll (default: {1} beside\n"
				"  this program) and Tarsivel.ini (default: the shipped one). The options are the loader's\n"
				"  (see --help); the plain game plays the folder with the same ones and\n"
				"  --game-dir DIR --plugin DIR/Data/SKSE/Plugins/Tarsivel.dll.\n{2}",
				program, host::PluginFileName(),
#ifdef _WIN32
				""
#else
				"  The plug-in it copies by default is the library the simulated game loads, under the DLL's\n"
				"  name.\n"
#endif
			);
		}

		int Doctor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
		{
			std::vector<std::string> folders;
			bool json = false;
			// args[0] is the command word itself, so reading starts at 1.
			for (std::size_t i = 1; i < args.size(); ++i) {
				if (args[i] == "--json") {
					json = true;
				} else if (args[i].starts_with("-")) {
					// Anything else that starts with a dash is taken for an option, so a folder
					// named -old has to be given as ./-old.
					err << "tarsivel-sim doctor: unknown option: " << args[i] << "\n\n" << DoctorUsage("tarsivel-sim");
					return host::kExitUsage;
				} else {
					folders.push_back(args[i]);
				}
			}
			if (folders.size() != 1) {
				err << "tarsivel-sim doctor: one game folder\n\n" << DoctorUsage("tarsivel-sim");
				return host::kExitUsage;
			}
			const auto diagnosis = Diagnose(folders.front());
			// An unreadable folder is told apart from a game that would not load, and it comes
			// first. In JSON mode nothing goes to `out`, only the message to `err`, so a reader of
			// the JSON never gets half an answer.
			if (!diagnosis.unreadable.empty()) {
				if (!json)
					WriteText(out, diagnosis);
				err << "tarsivel-sim doctor: " << diagnosis.unreadable << '\n';
				return host::kExitBadInput;
			}
			if (json)
				WriteJson(out, diagnosis);
			else
				WriteText(out, diagnosis);
			return diagnosis.Loads() ? host::kExitOk : host::kExitWouldNotLoad;
		}

		int MakeGameCommand(const std::vector<std::string>& args, const std::filesystem::path& program, std::ostream& out,
			std::ostream& err)
		{
			std::vector<std::string> folders;
			std::vector<std::string> loader;
			// It returns the exit code, so each refusal below can be a single return statement.
			const auto usage = [&](const std::string& why) {
				err << "tarsivel-sim make-game: " << why << "\n\n" << MakeGameUsage("tarsivel-sim");
				return host::kExitUsage;
			};
			for (std::size_t i = 1; i < args.size(); ++i) {
				const auto& arg = args[i];
				if (!arg.starts_with("-")) {
					folders.push_back(arg);
					continue;
				}
				// Only listed options pass. One that the loader knows but that would not alter the
				// folder is refused here with its reason, before ParseOptions() sees it.
				if (std::find(std::begin(kFolderOptions), std::end(kFolderOptions), arg) == std::end(kFolderOptions)) {
					if (arg == "--chained")
						return usage("--chained is another plug-in's hook in the running game's memory, which no file holds");
					return usage(fmt::format("{} changes neither the game folder nor the game's code", arg));
				}
				const bool valued = host::TakesValue(arg);
				// For {make-game, out, --runtime, 1.5.97}, i = 2 finds the option and takes index
				// 3 as its value, which leaves folders = {out} and loader = {--runtime, 1.5.97}. A
				// value may start with a dash, since it is taken without being looked at.
				if (valued && i + 1 >= args.size())
					return usage(fmt::format("{} needs a value", arg));
				loader.push_back(arg);
				if (valued)
					loader.push_back(args[++i]);
			}
			if (folders.size() != 1)
				return usage("one folder to write");
			auto parsed = host::ParseOptions(loader);
			if (!parsed.options)
				return usage(parsed.error);
			if (!parsed.options->writeAddressData && parsed.options->addressData)
				return usage("--no-address-data and --address-data contradict each other");
			scenario::FindDataDir(program);
			// value_or() evaluates its argument first, so ShippedIni() is called even when --ini
			// was given. FindDataDir() stays ahead of it.
			const auto ini = parsed.options->ini.value_or(scenario::ShippedIni());
			const GameFolder request{ folders.front(), *parsed.options, ini };
			return MakeGame(request, program, out, err);
		}
	}

	bool IsCommand(std::string_view word)
	{
		return word == kDoctor || word == kMakeGame;
	}

	std::string CommandNames()
	{
		return fmt::format("{}, {}", kDoctor, kMakeGame);
	}

	std::string CommandsUsage(const std::string& program)
	{
		return DoctorUsage(program) + MakeGameUsage(program);
	}

	// `args` must hold at least the command word, since both begin() + 1 and front() rely on it.
	// Every word but "doctor" goes to make-game, so callers test the word with IsCommand() first.
	int RunCommand(const std::vector<std::string>& args, const std::filesystem::path& program, std::ostream& out, std::ostream& err)
	{
		// Help wins wherever it stands after the command word, even in the place of an option's
		// value, and nothing is then read or written.
		const bool help = std::find(args.begin() + 1, args.end(), "--help") != args.end() ||
		                  std::find(args.begin() + 1, args.end(), "-h") != args.end();
		if (args.front() == kDoctor) {
			if (help) {
				out << DoctorUsage("tarsivel-sim") << '\n' << host::kExitCodesText;
				return host::kExitOk;
			}
			return Doctor(args, out, err);
		}
		if (help) {
			out << MakeGameUsage("tarsivel-sim") << '\n' << host::kExitCodesText;
			return host::kExitOk;
		}
		return MakeGameCommand(args, program, out, err);
	}
}
