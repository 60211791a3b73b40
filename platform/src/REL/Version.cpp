/*
 * Keeps the process-wide generation number that the module and address library resets advance, so
 * caches filled earlier can tell they are stale. It also formats game versions and turns a
 * version-dependent id and offset into an address.
 */
#include "REL/Version.h"
#include "REL/Relocation.h"

#include <atomic>

#include <fmt/format.h>

namespace REL
{
	namespace
	{
		// Starts at 1 so a cache that was never filled (generation 0) always looks.
		std::atomic<std::uint64_t> generationCounter{ 1 };
	}

	std::uint64_t Generation() noexcept { return generationCounter.load(std::memory_order_acquire); }
	void NextGeneration() noexcept { generationCounter.fetch_add(1, std::memory_order_acq_rel); }

	std::string GameVersion::Joined(char separator) const
	{
		// All four parts are printed, zeros included: 1, 6, 1170, 0 with '.' gives "1.6.1170.0".
		return fmt::format("{}{}{}{}{}{}{}", major, separator, minor, separator, build, separator, sub);
	}

	std::uintptr_t RuntimeSelector::Address(const GameVersion& version) const
	{
		const auto& location = Select(version);
		return ID{ location.id }.address() + static_cast<std::uintptr_t>(location.offset);
	}
}
