#pragma once
// The damage-capture patch: at the site the game holds the hit data in R13 and is about to run
// `lea r11, [rsp + D]`. A 39-byte stub hands the hit data to Capture, re-runs that instruction
// and jumps back to the byte after the 8 patched bytes.

#include <cstddef>
#include <cstdint>

#include <xbyak/xbyak.h>

#include "REL/Relocation.h"
#include "RE/Skyrim.h"

namespace Hooks
{
	struct DamageHook
	{
		static constexpr std::size_t kSiteSize = 8;     // the displaced instruction
		static constexpr std::size_t kStubSize = 39;
		static constexpr std::size_t kBufferSize = 4096;

		// The generator's own storage; a base, so that it exists before the generator is built.
		struct PatchBuffer
		{
			alignas(16) std::uint8_t bytes[kBufferSize];
		};

		// The stub, generated into a buffer of its own; copied into trampoline space and dropped.
		struct Patch : private PatchBuffer, Xbyak::CodeGenerator
		{
			Patch(std::uintptr_t returnAddress, const REL::GameVersion& version);
		};

		// The displacement of the displaced `lea r11, [rsp + D]`.
		[[nodiscard]] static constexpr std::uint32_t Displacement(const REL::GameVersion& version) noexcept
		{
			return REL::EraOf(version) == REL::Era::kSE ? 0xD0 : 0xC0;
		}

		// Writes the patch at `site`: 8 bytes of 0x90, the stub in trampoline space, a jump to it.
		static void Install(std::uintptr_t site, const REL::GameVersion& version);

		// CapturedHitDamage = hit->totalDamage. A leaf in machine code that touches only RCX and
		// XMM0, because the stub saves nothing around the call.
		static void GAME_ABI Capture(RE::HitData* hit) asm("TarsivelCaptureHitDamage");
	};
}
