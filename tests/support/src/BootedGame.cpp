// A booted game in a game folder of its own.

#include "support/BootedGame.h"

#include "REL/Relocation.h"
#include "SKSE/API.h"

namespace support
{
	namespace
	{
		void ForgetKitState() noexcept
		{
			REL::Module::reset();
			REL::IDDatabase::reset();
			SKSE::ResetHost();
		}
	}

	// The kit reads the address data relative to the working directory, as the game's.
	BootedGame::BootedGame(const REL::GameVersion& runtime, sim::GameOptions options) :
		_cwd{ _dir.path() }
	{
		(void)Reboot(runtime, std::move(options));
	}

	BootedGame::~BootedGame()
	{
		sim::Game::Shutdown();
		ForgetKitState();
	}

	sim::Game& BootedGame::Reboot(const REL::GameVersion& runtime, sim::GameOptions options)
	{
		// First: the kit keeps a dense address library mapped, and Windows cannot write over a
		// mapped file.
		ForgetKitState();
		options.version = runtime;
		_game = &sim::Game::Boot(options);
		_game->WriteStoreFiles(_dir.path());
		_game->WriteAddressData(_dir.path());
		return *_game;
	}
}
