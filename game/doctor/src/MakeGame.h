#pragma once
// make-game: the simulated game writes a game folder as a player's could be.

#include <filesystem>
#include <ostream>

#include "host/Options.h"

namespace doctor
{
	struct GameFolder
	{
		std::filesystem::path folder;
		host::Options options;    // the loader's options that change the folder or the code
		std::filesystem::path ini;  // the INI to install
	};

	// Boots the build and writes the folder; the exit code of host/ExitCodes.h.
	[[nodiscard]] int MakeGame(const GameFolder& request, const std::filesystem::path& program, std::ostream& out,
		std::ostream& err);
}
