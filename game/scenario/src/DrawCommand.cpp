// The draw command: the picture's arrows played in the game round after round, each round
// measured and let go, and the picture written.
#include "DrawCommand.h"

#include <fstream>

#include <fmt/format.h>

#include "Settings.h"
#include "host/ExitCodes.h"
#include "scenario/Commands.h"
#include "scenario/Picture.h"
#include "scenario/Read.h"

#include "Session.h"

namespace scenario::detail
{
	namespace fs = std::filesystem;

	namespace
	{
		// The picture the arguments ask for, and the INI it is drawn with (as given); none when
		// the scenario cannot be used, said on `err`.
		std::optional<Picture> ChoosePicture(const Arguments& args, std::string& iniName, std::ostream& err)
		{
			// DefaultPicture brings its own target and shooter, so only the name of the INI is
			// left to choose.
			if (!args.scenario) {
				iniName = args.ini.value_or(Shown(DataDir() / "Tarsivel.ini"));
				return DefaultPicture();
			}
			const fs::path path{ *args.scenario };
			auto read = ReadScenario(path);
			if (!read.scenario) {
				WriteErrors(err, *args.scenario, read.errors);
				err << read.errors.size() << (read.errors.size() == 1 ? " mistake" : " mistakes")
					<< " in the scenario; nothing was drawn.\n";
				return std::nullopt;
			}
			read.scenario->path = *args.scenario;
			std::string error;
			// Draw has already checked that --scenario and --actor come together, so args.actor
			// holds a value here.
			auto picture = ActorPicture(*read.scenario, *args.actor, error);
			if (!picture) {
				err << "tarsivel-sim draw: " << *args.scenario << ": " << error << '\n';
				return std::nullopt;
			}
			// The same order of choice as for the path in Draw: --ini, the scenario's, the shipped
			// one. Change both together, or the messages and the picture would name another INI
			// than the one used.
			iniName = args.ini ? *args.ini : read.scenario->ini ? Shown(*read.scenario->ini) : Shown(DataDir() / "Tarsivel.ini");
			return picture;
		}
	}

	// Checks the arguments, the scenario and the INI before the game is prepared, then lets
	// PlayInGame fire the arrows. Each round's report goes into `measured`; the final callback
	// turns the sums into the SVG and the summary on `out`.
	int Draw(const Arguments& args, const fs::path& program, std::ostream& out, std::ostream& err)
	{
		if (!args.positional.empty()) {
			err << "tarsivel-sim draw: takes no file but its options' (-o FILE for the picture)\n\n"
				<< scenario::CommandUsage("draw", "tarsivel-sim");
			return host::kExitUsage;
		}
		// Either option alone is useless: an actor's ID means nothing without its scenario, and a
		// scenario does not say which of its actors to draw.
		if (args.scenario.has_value() != args.actor.has_value()) {
			err << "tarsivel-sim draw: --scenario FILE and --actor ID go together: the actor of that scenario is drawn\n";
			return host::kExitUsage;
		}
		std::string iniName;
		auto picture = ChoosePicture(args, iniName, err);
		if (!picture)
			return host::kExitBadInput;
		// Named as the user gave them; opened from where the user is.
		const std::string outputName = args.output.value_or("Tarsivel.svg");
		// The absolute path is for opening the file; messages keep outputName, the name as the
		// user typed it.
		const auto output = fs::absolute(outputName);
		const auto ini = fs::absolute(args.ini                 ? fs::path{ *args.ini }
		                              : picture->scenario.ini ? *picture->scenario.ini
		                                                      : DataDir() / "Tarsivel.ini");
		const auto read = Settings::ReadFileText(ini);
		if (!read.problem.empty()) {
			err << "tarsivel-sim: the INI " << iniName << ' ' << read.problem << '\n';
			return host::kExitBadInput;
		}

		Measured measured;
		measured.ini = iniName;
		// The seed is --seed or 1; unlike run, no seed of the scenario is handed over here.
		Session session{ ini, args.seed.value_or(1), args.loader, false };
		// One round fires one arrow at each location, so the count of arrows is the count of
		// rounds.
		session.rounds = args.arrows;
		// Adds each report as it comes instead of collecting them, which keeps memory flat up to
		// the largest --arrows. The lambda holds references to `measured` and `picture`, so both
		// must outlive the call of PlayInGame.
		session.eachRound = [&](const Report& report) { measured.Add(*picture, report); };
		// The picture needs only the damage of each arrow.
		return PlayInGame(picture->scenario, session, program, err, [&](Report&) -> int {
			// Has to wait for the last round: a rule counts as not drawn only once all the arrows
			// are measured.
			measured.notes = RulesNotDrawn(*picture, measured, Settings::LocationRules);
			std::ofstream file{ output, std::ios::binary | std::ios::trunc };
			file << DrawSvg(*picture, measured);
			// Closing writes out what is still buffered, so the test after it catches a full disk
			// as well as a file that never opened. Testing before the close could miss the last
			// part.
			file.close();
			if (!file) {
				err << "tarsivel-sim: cannot write " << outputName << '\n';
				return host::kExitBadInput;
			}
			out << "Wrote " << outputName << ": " << measured.locations.size() << " hit locations, " << measured.arrows
				<< " arrows each, with " << iniName << '\n';
			for (const auto& location : measured.locations) {
				// Three significant digits are shown, so a mean of 1.23456 prints as x1.23.
				out << fmt::format("  {:<24} ", location.node);
				if (!location.Ruled())
					out << "no rule";
				else
					out << fmt::format("x{:.3g}", location.Mean());
				if (location.multipliers.size() > 1)
					out << " (on average; it varies with the percent rolls)";
				out << '\n';
			}
			if (!measured.notes.empty()) {
				out << "Rules no arrow of the picture received:\n";
				for (const auto& note : measured.notes)
					out << "  " << note << '\n';
			}
			return host::kExitOk;
		});
	}
}
