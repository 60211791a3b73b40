#pragma once
// One run of the game with the script extender: boot, load the plug-in, deliver messages.

#include <functional>
#include <ostream>

#include "host/ExitCodes.h"
#include "host/Options.h"

namespace host
{
	// For programs that play the game once it has loaded (the scenario runner).
	struct RunHooks
	{
		// The game is booted, the plug-in not yet loaded: build the world. False stops the run
		// with kExitSetup.
		std::function<bool()> booted;
		// The plug-in has loaded (its result given) and the data-loaded message is delivered;
		// the result is the exit code. Not called when the loader refused the plug-in, or the
		// plug-in refused the query: the run then ends with kExitSetup.
		std::function<int(bool loaded)> ready;
	};

	// Progress lines go to `out`, loader errors to `err`. A plug-in refused or disabled, or one
	// whose load returned false, ends the run with kExitSetup.
	[[nodiscard]] int Run(const Options& options, const std::filesystem::path& program, std::ostream& out, std::ostream& err,
		const RunHooks& hooks = {});
}
