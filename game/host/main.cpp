// tarsivel-sim: the script extender's loader and the simulated game's process in one program,
// the address-data command, and the mod authors' commands (run, check, draw, nodes).
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/AddressDataCommand.h"
#include "host/Options.h"
#include "host/Run.h"
#include "host/System.h"
#include "scenario/Commands.h"

int main(int argc, char** argv)
{
	const std::string program = argc > 0 ? argv[0] : "tarsivel-sim";
	const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
	host::WriteStreamsAsIs();
	const auto self = host::ProgramPath(argc > 0 ? argv[0] : nullptr);
	if (!args.empty() && args.front() == host::kAddressDataCommand)
		return host::RunAddressData(args, std::cout, std::cerr);
	if (!args.empty() && scenario::IsCommand(args.front()))
		return scenario::RunCommand(args, self, std::cout, std::cerr);

	const auto parsed = host::ParseOptions(args);
	if (!parsed.options) {
		std::cerr << "tarsivel-sim: " << parsed.error << "\n\n" << host::Usage(program);
		return host::kExitUsage;
	}
	if (parsed.options->help) {
		scenario::FindDataDir(self);
		std::cout << host::Usage(program) << '\n' << host::AddressDataUsage(program);
		std::cout << "\nFor mod authors:\n" << scenario::CommandsUsage(program);
		return host::kExitOk;
	}
	return host::Run(*parsed.options, self, std::cout, std::cerr);
}
