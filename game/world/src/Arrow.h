#pragma once
// The game functions the arrow flow's machine code calls.

#include <cstdint>

#include "RE/Skyrim.h"

namespace sim
{
	std::uintptr_t GAME_ABI HitDataFunction(void* context, RE::HitData* hit);
	RE::BGSImpactData* GAME_ABI ImpactDataFunction(void* a, void* b, void* c, void* d, void* e, void* f);
	std::uintptr_t GAME_ABI ProjectileImpactVirtual(void* projectile);

	// The arguments the impact-site function hands the impact-data function, after the first.
	inline constexpr std::uint64_t kImpactArgument[5] = { 0x1111'2222'3333'4444ULL, 0x5555'6666'7777'8888ULL,
		0x9999'AAAA'BBBB'CCCCULL, 0xDDDD'EEEE'FFFF'0001ULL, 0x0202'0303'0404'0505ULL };
}
