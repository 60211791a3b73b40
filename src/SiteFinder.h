#pragma once
// Finding one hook site of the table over any game code: the running game's, or an executable
// file's. The address library is asked through SiteAddresses, so the plug-in and a reader of a
// game folder find each site by the same steps, and word a refusal the same way.

#include <cstdint>
#include <optional>

#include "HookSites.h"
#include "Hooks.h"
#include "SiteCheck.h"

namespace Hooks
{
	// What a site's finder needs of the address library: offsets from the module's base.
	class SiteAddresses
	{
	public:
		virtual ~SiteAddresses() = default;
		// None when the id is absent.
		[[nodiscard]] virtual std::optional<std::uint64_t> Offset(std::uint64_t id) const = 0;
		// Where the next entry above `offset` begins; none when nothing lies above it.
		[[nodiscard]] virtual std::optional<std::uint64_t> NextOffsetAbove(std::uint64_t offset) const = 0;
	};

	struct SiteFinding
	{
		SiteLocation location;      // the table's, for the runtime's column
		bool functionKnown{ false };  // the address library has the function's id
		std::uint64_t function{ 0 };  // its address
		SiteQuery query;
		SiteOutcome outcome;
		[[nodiscard]] bool Found() const noexcept { return functionKnown && outcome.Found(); }
	};

	// `site` on `version` in `code`, whose module starts at `base`: the table's offset first, and
	// on an unconfirmed column a search of the site's function.
	[[nodiscard]] SiteFinding FindSite(const HookSite& site, const REL::GameVersion& version, const GameCode& code,
		std::uint64_t base, const SiteAddresses& addresses);

	// Why a site that was not found was refused, for Describe.
	[[nodiscard]] SiteMismatch MismatchOf(const HookSite& site, const SiteFinding& finding, const GameCode& code,
		const REL::GameVersion& version);
}
