// One run of the game for a command: the INI checked first, a game folder, the loader with
// the plug-in, the scenario's world built after boot and its shots played once it has loaded.
#include "Session.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "Settings.h"
#include "host/ExitCodes.h"
#include "SKSE/Log.h"
#include "host/Options.h"
#include "host/Run.h"
#include "host/System.h"
#include "scenario/Check.h"
#include "scenario/Play.h"
#include "sim/Feedback.h"

namespace scenario::detail
{
	namespace fs = std::filesystem;

	std::optional<std::string> ReadText(const fs::path& path)
	{
		std::ifstream file{ path, std::ios::binary };
		if (!file)
			return std::nullopt;
		std::ostringstream text;
		text << file.rdbuf();
		return text.str();
	}

	std::string Shown(const fs::path& path)
	{
		std::error_code error;
		const auto relative = fs::proximate(path, error);
		if (error || relative.empty() || *relative.begin() == "..")
			return fs::weakly_canonical(path, error).string();
		return relative.string();
	}

	namespace
	{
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
					host::RemoveTempFolder(_made);
			}

			bool Prepare(host::Options& options, std::ostream& err)
			{
				std::error_code error;
				_returnTo = fs::current_path(error);
				if (!options.gameDir) {
					const auto made = host::MakeTempFolder("tarsivel-run");
					if (!made) {
						err << "tarsivel-sim: cannot create a temporary game folder\n";
						return false;
					}
					_made = *made;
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

			// Removed when the run ends: nothing the run wrote there can be read afterwards.
			[[nodiscard]] bool Temporary() const noexcept { return !_made.empty(); }

		private:
			fs::path _returnTo;
			fs::path _made;
		};

		// The log's own account of a refused load, its warnings and worse, shown here: a temporary
		// game folder, and the log in it, is gone once the command ends.
		void ReportRefusal(const fs::path& log, bool temporary, std::ostream& err)
		{
			err << "tarsivel-sim: the plug-in refused to run: its load answered false";
			if (!temporary)
				err << " (its log: " << log.string() << ")";
			err << '\n';
			const auto text = ReadText(log);
			if (!text)
				return;
			constexpr std::size_t kMostLines = 20;
			std::size_t shown = 0;
			std::istringstream lines{ *text };
			for (std::string line; shown < kMostLines && std::getline(lines, line);) {
				if (line.ends_with('\r'))  // the Windows log's line ends
					line.pop_back();
				for (const std::string_view level : { "[critical] ", "[error] ", "[warning] " }) {
					if (const auto at = line.find(level); at != std::string::npos) {
						err << (shown++ == 0 ? "Its log says:\n" : "") << "  " << std::string_view{ line }.substr(at) << '\n';
						break;
					}
				}
			}
		}
	}

	int PlayInGame(const Scenario& scenario, const Session& session, const fs::path& program, std::ostream& err,
		const std::function<int(Report&)>& done)
	{
		const auto& ini = session.ini;
		const auto seed = session.seed;
		const auto& loader = session.loader;
		const bool feedback = session.feedback;
		const auto text = ReadText(ini);
		if (!text) {
			err << "tarsivel-sim: cannot read the INI " << Shown(ini) << '\n';
			return host::kExitBadInput;
		}
		// Named before the game's folder becomes the working directory.
		const auto iniName = Shown(ini);
		const auto check = CheckIni(*text);
		if (!check.errors.empty()) {
			err << "The INI has errors, so nothing was run (the last line says what the game would do):\n";
			WriteCheck(err, iniName, check);
			return host::kExitIniErrors;
		}
		if (const auto warnings = check.Count(Severity::kWarning); warnings > 0)
			err << fmt::format("tarsivel-sim: the INI {} has {} warning{}: the game reads it without a word; `tarsivel-sim "
							   "check` lists them\n",
				iniName, warnings, warnings == 1 ? "" : "s");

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
				// The plug-in's first step is its log, in the Documents folder the game was given:
				// without the file, that is what failed.
				const auto logFolder = SKSE::log::log_directory(*options.documents, options.gameDir);
				std::error_code error;
				if (!fs::exists(logFolder / "Tarsivel.log", error))
					err << "tarsivel-sim: the plug-in refused to run: its log folder " << logFolder.string()
						<< " is not writable, so it could not create Tarsivel.log there\n";
				else
					ReportRefusal(logFolder / "Tarsivel.log", folder.Temporary(), err);
				return host::kExitSetup;
			}
			// The plug-in's percent rolls draw from the C library's generator, which it
			// shares with this process and never seeds itself.
			host::SeedPluginRandom(seed);
			const auto play = [&] {
				auto report = PlayShots(scenario, world, feedback);
				ExplainEffects(report, world, Settings::LocationRules);
				report.ini = iniName;
				report.seed = seed;
				report.ruleLines = check.ruleLines;
				return report;
			};
			for (std::size_t round = 1; round < session.rounds; ++round) {
				session.eachRound(play());
				sim::ForgetRecords();
			}
			auto report = play();
			if (session.eachRound)
				session.eachRound(report);
			played = true;
			return done(report);
		};
		std::ostringstream progress;
		auto code = host::Run(options, program, progress, err, hooks);
		if (code == host::kExitSetup) {
			// The loader's own lines say how far the game came; no earlier run's log is shown.
			err << "The loader's lines of this run:\n" << progress.str() << "Nothing was played.\n";
		} else if (code == host::kExitOk && !played) {
			err << "tarsivel-sim: the game ended before the shots\n" << progress.str();
			code = host::kExitSetup;
		}
		return code;
	}
}
