// The loader's game: the simulated world, and its clock as the performance counter.
#include <exception>

#include "host/Clock.h"
#include "host/Game.h"
#include "sim/Game.h"

namespace host
{
	BootedGame BootGame(const REL::GameVersion& runtime, const std::filesystem::path& gameDir, bool writeAddressData,
		const sim::SiteOptions& sites)
	{
		// Booting and writing the files report failure by exception. It is turned here into a
		// result without a module that carries the exception's text.
		try {
			sim::GameOptions options;
			options.version = runtime;
			options.sites = sites;
			auto& game = sim::Game::Boot(options);
			game.WriteStoreFiles(gameDir);
			if (writeAddressData)
				game.WriteAddressData(gameDir);
			return { GameModule{ game.ModuleBase(), game.ModuleSize() }, {} };
		} catch (const std::exception& e) {
			return { std::nullopt, e.what() };
		}
	}

	std::int64_t Counter() noexcept
	{
		// Get() is called only once a game is booted. Before that the counter stands at 0 with a
		// frequency of 1, so dividing by the frequency still works.
		return sim::Game::Booted() ? sim::Game::Get().Clock() : 0;
	}

	std::int64_t CounterFrequency() noexcept
	{
		return sim::Game::Booted() ? sim::Game::Get().ClockFrequency() : 1;
	}
}
