#pragma once
// The booted-game fixture: a fresh game at a runtime (support::BootedGame), the plug-in's state
// back at its defaults, and what a suite asks for on top: the settings read from an INI text,
// the floating text prepared, the four patches written. Suites derive and say what they need
// in Needs(); the helpers that belong to one suite stay in that suite.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sim/Game.h"
#include "support/BootedGame.h"
#include "support/Runtimes.h"

namespace support
{
	// What a test's game starts with.
	struct GameSetup
	{
		REL::GameVersion runtime{ kDefaultRuntime };
		sim::GameOptions game;           // its version is `runtime`
		std::optional<std::string> ini;  // read with Settings::Parse; an error fails the set-up
		bool clock{ false };             // Tarsivel::PerformanceFrequency from the game's clock
		bool floatingText{ false };      // Tarsivel::PrepareFloatingText for the runtime
		bool install{ false };           // Hooks::Install for the runtime
	};

	class GameTest : public ::testing::Test
	{
	protected:
		void SetUp() override;
		void TearDown() override;

		[[nodiscard]] virtual GameSetup Needs() const { return {}; }

		[[nodiscard]] sim::Game& Game() const { return _booted->game(); }
		[[nodiscard]] const REL::GameVersion& Runtime() const noexcept { return _runtime; }

		// A fresh game and defaults again, for the next row of a table.
		void Reboot()
		{
			TearDown();
			SetUp();
		}

	private:
		std::optional<BootedGame> _booted;
		REL::GameVersion _runtime;
	};

	// The same, once per runtime: INSTANTIATE_TEST_SUITE_P(..., ::testing::ValuesIn(kRuntimes), RuntimeNamer{}).
	class RuntimesGameTest : public GameTest, public ::testing::WithParamInterface<REL::GameVersion>
	{
	protected:
		[[nodiscard]] GameSetup Needs() const override
		{
			GameSetup setup;
			setup.runtime = GetParam();
			return setup;
		}
	};
}
