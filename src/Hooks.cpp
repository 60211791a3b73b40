// The injection sites: the opcode test, the four writes in order, and the projectile handler.
#include "Hooks.h"

#include <cstring>
#include <exception>

#include "DamageHook.h"
#include "SKSE/API.h"
#include "SKSE/Log.h"
#include "SKSE/Patch.h"
#include "SKSE/SafeWrite.h"
#include "SKSE/Trampoline.h"
#include "Tarsivel.h"

namespace Hooks
{
	// Null until Install reads the original target out of the hit-data call; HitDataHook passes it
	// to ProcessHit, so it must be set before that call is redirected.
	HitDataFunction HitDataTarget = nullptr;

	namespace
	{
		constexpr std::uint8_t kDamageOpcode = 0x4C;     // REX.WR of `lea r11, [rsp + D]`
		constexpr std::uint16_t kVirtualCallOpcode = 0x90FF;  // `call [reg + disp32]`, read little-endian
		constexpr std::size_t kVirtualCallSize = 6;

		[[nodiscard]] std::uint8_t ReadByte(std::uintptr_t address) noexcept
		{
			return *reinterpret_cast<const std::uint8_t*>(address);
		}

		[[nodiscard]] std::uint16_t ReadWord(std::uintptr_t address) noexcept
		{
			std::uint16_t value = 0;
			// Copied, not dereferenced: an instruction can start at an odd address, where a direct
			// 16-bit read would be undefined in C++.
			std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof(value));
			return value;
		}

		// The function a rel32 call at `site` reaches.
		[[nodiscard]] std::uintptr_t CallTarget(std::uintptr_t site) noexcept
		{
			return SKSE::Rel32Target(site, reinterpret_cast<const std::uint8_t*>(site));
		}

		[[nodiscard]] std::uintptr_t AddressOf(auto function) noexcept
		{
			return reinterpret_cast<std::uintptr_t>(function);
		}

		struct SiteCheck
		{
			const char* name;
			const REL::RuntimeSelector* site;
			bool (*holds)(std::uintptr_t address);
		};

		// Table order decides which name is reported when several sites differ. The lambdas
		// capture nothing, so they convert to plain function pointers.
		constexpr SiteCheck kSiteChecks[] = {
			{ "damage", &kDamageSite, [](std::uintptr_t a) { return ReadByte(a) == kDamageOpcode; } },
			{ "impact-data", &kImpactDataSite, [](std::uintptr_t a) { return ReadByte(a) == SKSE::kCallOpcode; } },
			{ "projectile-impact", &kProjectileImpactSite,
				[](std::uintptr_t a) { return ReadWord(a) == kVirtualCallOpcode; } },
			{ "hit-data", &kHitDataSite, [](std::uintptr_t a) { return ReadByte(a) == SKSE::kCallOpcode; } },
		};

		// Judges the bytes as they are now: once Install has put a direct call over the projectile
		// site, that entry no longer holds. The result points into the static table and stays
		// valid.
		const SiteCheck* FirstMismatch(const REL::GameVersion& version)
		{
			for (const auto& check : kSiteChecks)
				if (!check.holds(check.site->Address(version)))
					return &check;
			return nullptr;
		}
	}

	const char* FirstMismatchedSite(const REL::GameVersion& version)
	{
		const auto* check = FirstMismatch(version);
		return check ? check->name : nullptr;
	}

	bool Check(const REL::GameVersion& version)
	{
		return FirstMismatch(version) == nullptr;
	}

	bool Install(const REL::GameVersion& version)
	{
		// The whole table is tested before the first write, so a mismatch at hit-data cannot leave
		// the earlier sites patched.
		if (const auto* mismatch = FirstMismatch(version)) {
			SKSE::log::critical("Opcode at injection site not matched. Aborting...");
			// What a player's report must tell us: which offset to confirm on which runtime.
			const auto& location = mismatch->site->Select(version);
			SKSE::log::critical("The {} site (id {} + {}) does not hold the expected bytes on runtime {}.",
				mismatch->name, location.id, location.offset, version.Joined('.'));
			return false;
		}

		DamageHook::Install(kDamageSite.Address(version), version);
		auto& trampoline = SKSE::GetTrampoline();

		const auto impactData = kImpactDataSite.Address(version);
		// A five-byte call reaches only about 2 GB either way, so it goes through a slot with an
		// absolute jump to the handler. The slot is reserved before write_call needs it.
		SKSE::AllocTrampoline(SKSE::kAbsoluteJumpSlotSize);
		// Read before write_call replaces the displacement; read afterwards, it would lead back to
		// the hook instead of the game's function.
		ImpactDataTarget = CallTarget(impactData);
		trampoline.write_call<5>(impactData, AddressOf(&ImpactDataHook));

		// The handler makes the virtual call itself; the sixth byte is never executed.
		const auto projectile = kProjectileImpactSite.Address(version);
		// The new call covers five of the six bytes and returns to the sixth, which must be a
		// one-byte no-op (0x90), not the tail of the old displacement.
		SKSE::safe_fill(projectile, 0x90, kVirtualCallSize);
		SKSE::AllocTrampoline(SKSE::kAbsoluteJumpSlotSize);
		trampoline.write_call<5>(projectile, AddressOf(&ProjectileImpactHook));

		const auto hitData = kHitDataSite.Address(version);
		SKSE::AllocTrampoline(SKSE::kAbsoluteJumpSlotSize);
		HitDataTarget = reinterpret_cast<HitDataFunction>(CallTarget(hitData));
		trampoline.write_call<5>(hitData, AddressOf(&HitDataHook));

		SKSE::log::info("Tarsivel loaded.");
		return true;
	}

	// The plug-in's work comes first, then the game's operation, whose result goes back to the
	// call site. Exceptions end here so that none unwinds into game code, and the operation still
	// runs after one.
	std::uintptr_t GAME_ABI ProjectileImpactHook(RE::Projectile* projectile)
	{
		try {
			if (auto* impact = projectile->impacts().front()) {
				if (impact->collidee) {
					if (const auto collidee = RE::LookupReferenceByHandle(impact->collidee))
						Tarsivel::OnProjectileImpact(projectile, collidee.get(), impact);
				}
			}
		} catch (const std::exception& e) {
			SKSE::log::error("projectile impact: {}", e.what());
		} catch (...) {
			SKSE::log::error("projectile impact: unknown exception");
		}

		// What the site called: the projectile's own operation, through its table.
		return RE::detail::CallVirtual<std::uintptr_t>(projectile, RE::Projectile::kGetKillOnCollision);
	}

	std::uintptr_t GAME_ABI HitDataHook(void* context, RE::HitData* hit)
	{
		// Declared outside the try block so that both references stay held until ProcessHit
		// returns. A null hit leaves both null and is still passed on.
		RE::NiPointer<RE::TESObjectREFR> aggressor;
		RE::NiPointer<RE::TESObjectREFR> target;
		try {
			if (hit) {
				aggressor = RE::LookupReferenceByHandle(hit->aggressor);
				target = RE::LookupReferenceByHandle(hit->target);
			}
		} catch (...) {
			// Unresolved references match no entry; the game still handles its hit.
		}
		return ProcessHit(aggressor.get(), target.get(), HitDataTarget, context, hit);
	}
}
