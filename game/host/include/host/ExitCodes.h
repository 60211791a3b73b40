#pragma once
// tarsivel-sim's exit codes: one table for the plain game and every command, and its text for
// the usage of each.

#include <string_view>

namespace host
{
	enum ExitCode : int
	{
		kExitOk = 0,
		kExitIniErrors = 1,   // also the game's own code after a fatal report of the INI reader
		kExitUsage = 2,
		kExitSetup = 3,       // the game could not start, or the plug-in was refused or disabled
		kExitBadInput = 4,    // a scenario or another input file that cannot be used, or an output that cannot be written
		kExitWouldNotLoad = 5,  // doctor: the plug-in would not load, or not patch, the game folder checked
		kExitWarnings = 6,    // the INI has warnings and no errors
	};

	inline constexpr std::string_view kExitCodesText =
		"Exit status:\n"
		"  0  done\n"
		"  1  the INI has errors (the game would stop at start-up)\n"
		"  2  a usage mistake\n"
		"  3  the game could not start, or the plug-in was refused or disabled (address library,\n"
		"     runtime version, Documents folder, a hook site it does not know)\n"
		"  4  a scenario or input file that cannot be used (a missing one too), an output that cannot\n"
		"     be written, or (doctor) a folder that is no game folder or a file in it that cannot be read\n"
		"  5  doctor: Tarsivel would not load, or not patch, the game folder checked\n"
		"  6  the INI has warnings but no errors\n";
}
