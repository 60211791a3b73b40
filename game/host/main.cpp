// tarsivel-sim: the script extender's loader and the simulated game's process in one program,
// the address-data command, and the mod authors' commands (run, check, draw, nodes).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "doctor/Commands.h"
#include "host/AddressDataCommand.h"
#include "host/ExitCodes.h"
#include "host/Options.h"
#include "host/Run.h"
#include "host/System.h"
#include "scenario/Commands.h"

namespace
{
	// A report that never reached its reader is a failure, said where it can still be read.
	int Finish(int code, int failure)
	{
		errno = 0;
		std::cout.flush();
		const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
		if (!failed)
			return code;
		const int why = errno;
		std::cerr << "tarsivel-sim: cannot write to standard output: "
				  << (why ? std::strerror(why) : "it is closed or full") << '\n';
		return code == host::kExitOk || code == host::kExitWarnings ? failure : code;
	}

	int Dispatch(const std::vector<std::string>& args, const std::string& program, const std::filesystem::path& self)
	{
		if (!args.empty() && args.front() == "--version") {
			std::cout << "tarsivel-sim " << TARSIVEL_VERSION << " (Tarsivel " << TARSIVEL_VERSION << ")\n";
			return Finish(host::kExitOk, host::kExitBadInput);
		}
		if (!args.empty() && args.front() == host::kAddressDataCommand)
			return Finish(host::RunAddressData(args, std::cout, std::cerr), host::kExitBadInput);
		if (!args.empty() && doctor::IsCommand(args.front()))
			return Finish(doctor::RunCommand(args, self, std::cout, std::cerr), host::kExitBadInput);
		if (!args.empty() && scenario::IsCommand(args.front()))
			return Finish(scenario::RunCommand(args, self, std::cout, std::cerr), host::kExitBadInput);
		if (!args.empty() && !args.front().starts_with("-")) {
			std::cerr << "tarsivel-sim: unknown command: " << args.front() << " (the commands: " << scenario::CommandNames() << ", "
					  << doctor::CommandNames()
					  << "; the plain game takes options, see --help)\n";
			return host::kExitUsage;
		}

		const auto parsed = host::ParseOptions(args);
		if (!parsed.options) {
			std::cerr << "tarsivel-sim: " << parsed.error << "\n\n" << host::Usage(program);
			return host::kExitUsage;
		}
		if (parsed.options->help) {
			scenario::FindDataDir(self);
			std::cout << host::Usage(program) << '\n' << host::AddressDataUsage(program);
			std::cout << "\nFor mod authors:\n" << scenario::CommandsUsage(program) << "\nFor players and their game folders:\n"
					  << doctor::CommandsUsage(program) << '\n' << host::kExitCodesText;
			return Finish(host::kExitOk, host::kExitBadInput);
		}
		// The game's own lines: when they are lost, the run cannot be told to have worked.
		return Finish(host::Run(*parsed.options, self, std::cout, std::cerr), host::kExitSetup);
	}
}

int main(int argc, char** argv)
{
	host::HoldStandardStreams();
	const std::string program = argc > 0 ? argv[0] : "tarsivel-sim";
	const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
	host::WriteStreamsAsIs();
	const auto self = host::ProgramPath(argc > 0 ? argv[0] : nullptr);
	return Dispatch(args, program, self);
}
