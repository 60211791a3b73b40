#pragma once
// The commands tarsivel-sim offers mod authors besides its plain run of the game:
//   run [SCENARIO] [--ini FILE] [--json] [--seed N]   play a scenario, report what the game did
//   check INI                                         list every error of a Tarsivel.ini
//   draw [--ini FILE] [-o FILE]                       picture the multipliers on the skeleton
//   nodes                                             the humanoid skeleton's node names
// run and draw also take the loader's own options (--runtime, --plugin, --game-dir ...).

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace scenario
{
	// Exit codes besides the loader's (0 ok, 2 usage, 3 setup): the INI has errors (as the game
	// ends with 1), and a scenario or input file that cannot be used.
	inline constexpr int kExitIniErrors = 1;
	inline constexpr int kExitBadInput = 4;

	// Where the commands find the shipped INI and scenarios: the "data" folder beside `program`
	// (on Linux the source tree's when that holds no INI). RunCommand calls it; call it before
	// CommandsUsage alone.
	void FindDataDir(const std::filesystem::path& program);

	[[nodiscard]] bool IsCommand(std::string_view word);
	// `args` starts with the command's name.
	[[nodiscard]] int RunCommand(const std::vector<std::string>& args, const std::filesystem::path& program,
		std::ostream& out, std::ostream& err);
	[[nodiscard]] std::string CommandsUsage(const std::string& program);
}
