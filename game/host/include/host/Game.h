#pragma once
// The simulated game as the loader sees it: boot it, and read its clock.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "REL/Version.h"
#include "sim/Sites.h"

namespace host
{
	struct GameModule
	{
		std::uintptr_t base{ 0 };
		std::size_t size{ 0 };
	};

	struct BootedGame
	{
		std::optional<GameModule> module;  // none: no game could be booted
		std::string error;
	};

	// Maps the game module for `runtime`, built with `sites`, and writes what the store leaves in
	// the game folder; with `writeAddressData`, its address data under `gameDir` too.
	[[nodiscard]] BootedGame BootGame(const REL::GameVersion& runtime, const std::filesystem::path& gameDir,
		bool writeAddressData, const sim::SiteOptions& sites = {});
}
