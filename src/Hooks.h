#pragma once
// The four patches in the game's code and the handlers they reach.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PendingHits.h"
#include "REL/Relocation.h"
#include "RE/Skyrim.h"
#include "SiteCheck.h"

namespace Hooks
{
	inline constexpr std::size_t kSiteCount = 4;

	// Why a site was refused: the site, where the table puts it on the running runtime, what its
	// bytes held there, and what a search of its function found.
	struct SiteMismatch
	{
		std::string_view site;
		std::uint64_t id{ 0 };
		std::size_t offset{ 0 };
		REL::GameVersion runtime;
		std::array<std::uint8_t, 8> found{};  // the instruction's bytes at the table's offset
		std::size_t foundSize{ 0 };           // 0 when they lie outside the game's code
		Fault fault{ Fault::kNone };
		bool confirmed{ true };       // the column's offsets are confirmed, and never searched
		bool searched{ false };
		std::size_t candidates{ 0 };  // places the search found: none, or more than one
		bool calleeUnknown{ false };  // an unconfirmed call site that could not be searched for
	};

	// The line that names the refused site, for a player's report.
	[[nodiscard]] std::string Describe(const SiteMismatch& mismatch);

	struct FoundSite
	{
		std::uintptr_t address{ 0 };
		std::size_t offset{ 0 };  // into its function
		bool searched{ false };   // found by a search, away from the table's offset
	};

	// Where the four sites are (in the table's order), or why one was refused.
	struct CheckResult
	{
		std::array<FoundSite, kSiteCount> sites{};
		std::optional<SiteMismatch> mismatch;
		[[nodiscard]] explicit operator bool() const noexcept { return !mismatch; }
	};

	// Finds every site (HookSites.h) and checks that each holds its whole instruction; changes
	// nothing. Stops at the first site refused.
	[[nodiscard]] CheckResult Check(const REL::GameVersion& version);

	// Checks all four sites, then writes the patches; on a refusal, nothing is written and the log
	// says which site. True (as bool) when installed. Runs once, last in load.
	CheckResult Install(const REL::GameVersion& version);

	// Called in place of the projectile's virtual impact operation (table offset 0x5C0).
	std::uintptr_t GAME_ABI ProjectileImpactHook(RE::Projectile* projectile);

	// Called in place of the game's hit-data function.
	std::uintptr_t GAME_ABI HitDataHook(void* context, RE::HitData* hit);

	// Machine-code entry called in place of the game's impact-data function. Returns
	// ImpactOverride when set; otherwise jumps to the game's function with every register
	// and stack argument untouched, so it has no C++ signature of its own.
	void ImpactDataHook() asm("TarsivelImpactDataHook");

	// The game functions the call sites reached before they were patched.
	extern HitDataFunction HitDataTarget;
	extern std::uintptr_t ImpactDataTarget asm("TarsivelImpactDataTarget");
}
