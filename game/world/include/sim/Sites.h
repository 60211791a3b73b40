#pragma once
// The four functions of the game that hold the hook sites, and how a game build lays them out:
// where each site sits in its function, what it holds, and whether another plug-in has hooked it
// already.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sim
{
	enum class Site : std::uint8_t
	{
		kDamage,            // lea r11, [rsp + D] with the hit data in R13
		kImpactData,        // E8 call of the impact-data function
		kProjectileImpact,  // FF 90 C0 05 00 00: call [rax + 0x5C0], rcx the projectile
		kHitData,           // E8 call of the hit-data function (rcx context, rdx hit data)
	};
	inline constexpr std::size_t kSiteCount = 4;

	// "damage", "impact-data", "projectile-impact", "hit-data": as the plug-in's log names them.
	[[nodiscard]] std::string_view SiteName(Site site) noexcept;
	[[nodiscard]] std::optional<Site> SiteNamed(std::string_view name) noexcept;
	[[nodiscard]] constexpr bool IsCallSite(Site site) noexcept { return site == Site::kImpactData || site == Site::kHitData; }

	enum class SiteLayout : std::uint8_t
	{
		kTable,      // each site at the byte offset the plug-in's table gives for the runtime
		kMoved,      // each site further into its function, with other instructions before it
		kAmbiguous,  // moved, and a second instruction that passes the site's whole test stands before it
	};

	enum class SiteBytes : std::uint8_t
	{
		kGame,       // the instruction the patch expects
		kOther,      // other instructions, another opcode first
		kWrongRest,  // the right first byte(s) and not the rest: lea r11, [rsp] then add; FF 90 through
		             // another slot; E8 to a jump outside the game's code
	};
	// Every build of a site does the same work: the game plays as ever, patched or not.

	// The game build: its sites' layout, and per site what it holds and whether another plug-in
	// has already hooked that call (through a 14-byte jump slot outside the game's image, to a
	// handler that counts its calls and goes on to the game's function).
	struct SiteOptions
	{
		SiteLayout layout{ SiteLayout::kTable };
		std::array<SiteBytes, kSiteCount> bytes{};
		std::array<bool, kSiteCount> chained{};
	};
}
