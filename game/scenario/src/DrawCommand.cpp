// The draw command: the picture's scenario played in the game, measured, and written.
#include "DrawCommand.h"

#include <fstream>

#include <fmt/format.h>

#include "Settings.h"
#include "host/ExitCodes.h"
#include "scenario/Picture.h"

#include "Session.h"

namespace scenario::detail
{
	namespace fs = std::filesystem;

	int Draw(const Arguments& args, const fs::path& program, std::ostream& out, std::ostream& err)
	{
		if (!args.positional.empty()) {
			err << "tarsivel-sim draw: takes no file but its options' (-o FILE for the picture)\n";
			return host::kExitUsage;
		}
		// Named as the user gave them.
		const std::string outputName = args.output.value_or("Tarsivel.svg");
		const std::string iniName = args.ini.value_or(Shown(DataDir() / "Tarsivel.ini"));
		const auto output = fs::absolute(outputName);
		const auto ini = fs::absolute(args.ini ? fs::path{ *args.ini } : DataDir() / "Tarsivel.ini");
		const auto read = Settings::ReadFileText(ini);
		if (!read.problem.empty()) {
			err << "tarsivel-sim: the INI " << iniName << ' ' << read.problem << '\n';
			return host::kExitBadInput;
		}
		auto scenario = PictureScenario(args.arrows);
		scenario.path = "(the picture's shots)";
		// The picture needs only the damage of each arrow.
		return PlayInGame(scenario, Session{ ini, args.seed.value_or(1), args.loader, false }, program, err,
			[&](Report& report) -> int {
			report.ini = iniName;
			const auto measured = Measure(scenario, report);
			std::ofstream file{ output, std::ios::binary | std::ios::trunc };
			file << DrawSvg(measured);
			file.close();
			if (!file) {
				err << "tarsivel-sim: cannot write " << outputName << '\n';
				return host::kExitBadInput;
			}
			out << "Wrote " << outputName << ": " << measured.locations.size() << " hit locations, "
				<< measured.arrows << " arrows each, with " << iniName << '\n';
			for (const auto& location : measured.locations) {
				out << fmt::format("  {:<24} x{:.3g}", location.node, location.Mean());
				if (location.multipliers.size() > 1)
					out << " (on average; it varies with the percent rolls)";
				out << '\n';
			}
			return host::kExitOk;
		});
	}
}
