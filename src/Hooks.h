#pragma once
// The four patches in the game's code and the handlers they reach.

#include <cstdint>

#include "PendingHits.h"
#include "REL/Relocation.h"
#include "RE/Skyrim.h"

namespace Hooks
{
	// The injection sites, in the order they are checked and written. Runtime 1.7.x keeps the
	// AE ids; the byte offsets inside those functions are the 1.6.x ones until confirmed on a
	// 1.7.x executable, and the byte check at each site decides whether they still hold.
	inline constexpr REL::RuntimeSelector kDamageSite{ { 42842, 1609 }, { 44014, 1581 } };
	inline constexpr REL::RuntimeSelector kImpactDataSite{ { 36682, 852 }, { 37690, 943 } };
	inline constexpr REL::RuntimeSelector kProjectileImpactSite{ { 43013, 995 }, { 44204, 980 } };
	inline constexpr REL::RuntimeSelector kHitDataSite{ { 36016, 2342 }, { 36991, 2621 } };

	// Checks all four injection sites, then writes the patches. False, with nothing written,
	// when a site does not hold the expected instruction. Runs once, last in load.
	bool Install(const REL::GameVersion& version);

	// True when every site holds the instruction its patch expects. Changes nothing.
	[[nodiscard]] bool Check(const REL::GameVersion& version);

	// The name of the first site that does not hold its instruction ("damage", "impact-data",
	// "projectile-impact", "hit-data"), or null when all four do. Changes nothing.
	[[nodiscard]] const char* FirstMismatchedSite(const REL::GameVersion& version);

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
