#pragma once
// The four hook sites, as one table: each site's location in every runtime column, the
// instruction it must hold, what is written there and the handler it leads to. Install walks
// it in order; a site or a runtime column is added here and nowhere else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "DamageHook.h"
#include "Hooks.h"
#include "REL/Version.h"
#include "SiteCheck.h"

namespace Hooks
{
	// The table's columns: the runtimes whose offsets the sites were confirmed on (1.5.97 and
	// 1.6.x), 1.7.x, whose ids are known to hold and whose offsets are not confirmed, and
	// anything newer than the newest known runtime.
	enum class SiteColumn : std::uint8_t
	{
		kSE,
		kAE,
		k17,
		kNewer,
	};
	inline constexpr std::size_t kSiteColumnCount = 4;

	[[nodiscard]] constexpr SiteColumn SiteColumnOf(const REL::GameVersion& version) noexcept
	{
		if (REL::IsNewerThanKnown(version))
			return SiteColumn::kNewer;
		switch (REL::EraOf(version)) {
		case REL::Era::kSE:
			return SiteColumn::kSE;
		case REL::Era::kAEBefore629:
		case REL::Era::kAE629:
			return SiteColumn::kAE;
		case REL::Era::k17:
			break;
		}
		return SiteColumn::k17;
	}

	struct SiteLocation
	{
		std::uint64_t id{ 0 };      // the function that holds the site
		std::size_t offset{ 0 };    // the site's byte offset into it
		bool confirmed{ false };    // seen on that runtime's executable; an unconfirmed one is searched for
		std::uint64_t callee{ 0 };  // a call site's callee, when the address library names it; 0 none
	};

	enum class SiteWrite : std::uint8_t
	{
		kDamageStub,   // the 8 bytes set to 0x90, then a jump (E9) to the damage stub
		kCall,         // a call (E8) to the handler; the call's old target is kept for it
		kVirtualCall,  // the 6 bytes set to 0x90, then a call (E8) to the handler at the start
	};

	struct HookSite
	{
		std::string_view name;
		std::array<SiteLocation, kSiteColumnCount> columns;
		Instruction (*instruction)(const REL::GameVersion& version) noexcept;
		SiteWrite write;
		std::uintptr_t (*handler)() noexcept;            // its address (the damage stub's Capture)
		void (*keep)(std::uintptr_t target) noexcept;    // kCall: keeps the displaced target
	};

	namespace sites
	{
		// `lea r11, [rsp + D]`, with D the frame's displacement, which the stub re-executes.
		[[nodiscard]] constexpr Instruction DamageLea(const REL::GameVersion& version) noexcept
		{
			const auto d = DamageHook::Displacement(version);
			return { { 0x4C, 0x8D, 0x9C, 0x24, static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 8),
						 static_cast<std::uint8_t>(d >> 16), static_cast<std::uint8_t>(d >> 24) },
				8, 1, false };
		}
		// `call rel32`.
		[[nodiscard]] constexpr Instruction DirectCall(const REL::GameVersion&) noexcept { return { { 0xE8 }, 5, 1, true }; }
		// `call [rax + 0x5C0]`: the projectile's own operation through its table.
		[[nodiscard]] constexpr Instruction VirtualCall5C0(const REL::GameVersion&) noexcept
		{
			return { { 0xFF, 0x90, 0xC0, 0x05, 0x00, 0x00 }, 6, 2, false };
		}

		template <auto Function>
		[[nodiscard]] std::uintptr_t AddressOf() noexcept
		{
			return reinterpret_cast<std::uintptr_t>(Function);
		}

		// No public table names the game functions that the two call sites call. These ids are
		// the simulated game's, above every id of the real tables (847,307 on 1.5.97, 418,574 on
		// 1.6.353), so the real game's address library answers "absent" and those calls are
		// checked against the game's code alone, and never searched for.
		inline constexpr std::uint64_t kImpactDataCallee = 990001;
		inline constexpr std::uint64_t kHitDataCallee = 990002;

		constexpr SiteLocation Confirmed(std::uint64_t id, std::size_t offset, std::uint64_t callee = 0) noexcept
		{
			return { id, offset, true, callee };
		}
		// 1.7.x keeps the AE ids (checked on 1.7.99); the AE offsets are tried there first.
		constexpr SiteLocation Unconfirmed(std::uint64_t id, std::size_t offset, std::uint64_t callee = 0) noexcept
		{
			return { id, offset, false, callee };
		}
		constexpr std::array<SiteLocation, kSiteColumnCount> Columns(SiteLocation se, SiteLocation ae) noexcept
		{
			return { se, ae, Unconfirmed(ae.id, ae.offset, ae.callee), Unconfirmed(ae.id, ae.offset, ae.callee) };
		}
	}

	// In the order they are checked and written.
	inline constexpr std::array<HookSite, 4> kSites{ {
		{ "damage", sites::Columns(sites::Confirmed(42842, 1609), sites::Confirmed(44014, 1581)), &sites::DamageLea,
			SiteWrite::kDamageStub, &sites::AddressOf<&DamageHook::Capture>, nullptr },
		{ "impact-data",
			sites::Columns(sites::Confirmed(36682, 852, sites::kImpactDataCallee), sites::Confirmed(37690, 943, sites::kImpactDataCallee)),
			&sites::DirectCall, SiteWrite::kCall, &sites::AddressOf<&ImpactDataHook>,
			[](std::uintptr_t target) noexcept { ImpactDataTarget = target; } },
		{ "projectile-impact", sites::Columns(sites::Confirmed(43013, 995), sites::Confirmed(44204, 980)), &sites::VirtualCall5C0,
			SiteWrite::kVirtualCall, &sites::AddressOf<&ProjectileImpactHook>, nullptr },
		{ "hit-data",
			sites::Columns(sites::Confirmed(36016, 2342, sites::kHitDataCallee), sites::Confirmed(36991, 2621, sites::kHitDataCallee)),
			&sites::DirectCall, SiteWrite::kCall, &sites::AddressOf<&HitDataHook>,
			[](std::uintptr_t target) noexcept { HitDataTarget = reinterpret_cast<HitDataFunction>(target); } },
	} };
}
