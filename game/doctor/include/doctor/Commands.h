#pragma once
// tarsivel-sim's commands over game folders:
//   doctor GAME_FOLDER [--json]   whether Tarsivel will load and patch that game, and if not why
//   make-game DIR [options]       the simulated game's folder, as a player's could be
// Their exit codes are host/ExitCodes.h's.

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace doctor
{
	[[nodiscard]] bool IsCommand(std::string_view word);
	[[nodiscard]] std::string CommandNames();  // "doctor, make-game"
	// `args` starts with the command's name.
	[[nodiscard]] int RunCommand(const std::vector<std::string>& args, const std::filesystem::path& program, std::ostream& out,
		std::ostream& err);
	[[nodiscard]] std::string CommandsUsage(const std::string& program);
}
