#pragma once
// A freshly booted simulated game that the kit reaches as the plug-in reaches it: a game folder
// of its own as the working directory, the game's address data in it, and the kit's module,
// address data and host state read afresh. The game and its folder go with the object.

#include <filesystem>

#include "REL/Version.h"
#include "sim/Game.h"
#include "support/Child.h"

namespace support
{
	class BootedGame
	{
	public:
		// `options.version` is set to `runtime`.
		explicit BootedGame(const REL::GameVersion& runtime, sim::GameOptions options = {});
		~BootedGame();
		BootedGame(const BootedGame&) = delete;
		BootedGame& operator=(const BootedGame&) = delete;

		// Another game in the same folder, the kit's state read afresh again.
		sim::Game& Reboot(const REL::GameVersion& runtime, sim::GameOptions options = {});

		[[nodiscard]] sim::Game& game() const noexcept { return *_game; }
		[[nodiscard]] const std::filesystem::path& dir() const noexcept { return _dir.path(); }

	private:
		TempDir _dir;
		ScopedCurrentPath _cwd;
		sim::Game* _game{ nullptr };
	};
}
