#pragma once
// The commands tarsivel-sim offers mod authors besides its plain run of the game:
//   run [SCENARIO] [--ini FILE] [--json] [--seed N]   play a scenario, report what the game did
//   check INI [--strict] [--json]                      every error and warning of a Tarsivel.ini
//   draw [--ini FILE] [-o FILE] [--scenario FILE --actor ID]  the multipliers on a skeleton
//   nodes                                              the humanoid skeleton's node names
// run and draw also take the loader's own options (--runtime, --plugin, --game-dir ...).
// Their exit codes are host/ExitCodes.h's.

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace scenario
{
	// Where the commands find the shipped INI and scenarios: the "data" folder beside `program`
	// (on Linux the source tree's when that holds no INI). RunCommand calls it; call it before
	// CommandsUsage alone.
	void FindDataDir(const std::filesystem::path& program);
	// The shipped Tarsivel.ini in that folder.
	[[nodiscard]] std::filesystem::path ShippedIni();

	[[nodiscard]] bool IsCommand(std::string_view word);
	// The commands' names, for "unknown command" and the usage.
	[[nodiscard]] std::string CommandNames();
	// `args` starts with the command's name.
	[[nodiscard]] int RunCommand(const std::vector<std::string>& args, const std::filesystem::path& program,
		std::ostream& out, std::ostream& err);
	// The usage of every command, or of the one named.
	[[nodiscard]] std::string CommandsUsage(const std::string& program);
	[[nodiscard]] std::string CommandUsage(std::string_view command, const std::string& program);
}
