#pragma once
// A booted game that the kit can reach: its address data written to a game folder that is the
// working directory, and the kit's module and address data read afresh.

#include <unistd.h>

#include "GameTest.h"
#include "REL/Relocation.h"
#include "RE/Skyrim.h"

namespace gametest
{
	class KitTest : public ::testing::Test
	{
	protected:
		void SetUp() override { BootForKit(kAE); }

		sim::Game& BootForKit(const REL::GameVersion& version, sim::GameOptions options = {})
		{
			auto& game = Boot(version, std::move(options));
			static const auto dir = TempDir("tarsivel-game-kit");
			game.WriteAddressData(dir);
			std::filesystem::current_path(dir);
			REL::Module::reset();
			REL::IDDatabase::reset();
			return game;
		}

		sim::Game& game() { return sim::Game::Get(); }
	};
}
