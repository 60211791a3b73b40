/*
 * Boots a game before each test and ends it afterwards. The first BootForKit creates the booted
 * game and later calls reboot it, so fetch the game anew through game() after a reboot.
 */
#pragma once
// A booted game that the kit can reach (support::BootedGame).

#include <optional>

#include "GameTest.h"
#include "REL/Relocation.h"
#include "RE/Skyrim.h"
#include "support/BootedGame.h"

namespace gametest
{
	class KitTest : public ::testing::Test
	{
	protected:
		void SetUp() override { BootForKit(kAE); }

		void TearDown() override { _booted.reset(); }

		sim::Game& BootForKit(const REL::GameVersion& version, sim::GameOptions options = {})
		{
			if (options.moduleName.empty())
				options.moduleName = "SkyrimSE.exe";
			return _booted ? _booted->Reboot(version, std::move(options)) : _booted.emplace(version, std::move(options)).game();
		}

		sim::Game& game() { return sim::Game::Get(); }

	private:
		std::optional<support::BootedGame> _booted;
	};
}
