#pragma once
// A booted simulated game for tests that read game objects: the kit finds the
// game module and its address data as the plug-in does, from a scratch game folder.

#include <gtest/gtest.h>

#include <memory>

#include "REL/Relocation.h"
#include "Settings.h"
#include "sim/Game.h"
#include "support/Child.h"

namespace config_test
{
	class GameTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			_dir = std::make_unique<support::TempDir>();
			_cwd = std::make_unique<support::ScopedCurrentPath>(_dir->path());
			_game = &sim::Game::Boot();
			_game->WriteAddressData(_dir->path());
			REL::Module::reset();
			REL::IDDatabase::reset();
			Settings::Reset();
		}

		void TearDown() override
		{
			Settings::Reset();
			sim::Game::Shutdown();
			REL::Module::reset();
			REL::IDDatabase::reset();
			_cwd.reset();
			_dir.reset();
		}

		[[nodiscard]] sim::Game& game() const { return *_game; }

	private:
		std::unique_ptr<support::TempDir> _dir;
		std::unique_ptr<support::ScopedCurrentPath> _cwd;
		sim::Game* _game{ nullptr };
	};
}
