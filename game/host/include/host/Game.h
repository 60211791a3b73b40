#pragma once
// The simulated game as the loader sees it: boot it, and read its clock.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "REL/Version.h"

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

	// A hook site at which the game build holds other bytes than the plug-in expects.
	enum class OtherSite
	{
		kNone,
		kDamage,
		kImpactData,
		kProjectileImpact,
		kHitData,
	};

	// Maps the game module for `runtime`; with `writeAddressData`, writes its address data
	// under `gameDir`.
	[[nodiscard]] BootedGame BootGame(const REL::GameVersion& runtime, const std::filesystem::path& gameDir,
		bool writeAddressData, OtherSite otherSite = OtherSite::kNone);
}
