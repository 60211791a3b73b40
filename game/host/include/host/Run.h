#pragma once
// One run of the game with the script extender: boot, load the plug-in, deliver messages.

#include <ostream>

#include "host/Options.h"

namespace host
{
	// Exit codes of the loader itself; a fatal report inside the plug-in ends the process with 1.
	enum ExitCode : int
	{
		kExitOk = 0,
		kExitUsage = 2,
		kExitSetup = 3,
	};

	// Progress lines go to `out`, loader errors to `err`.
	[[nodiscard]] int Run(const Options& options, const std::filesystem::path& program, std::ostream& out, std::ostream& err);
}
