// The damage-capture stub and its installation through the ordinary trampoline and jump write.
#include "DamageHook.h"

#include "SKSE/API.h"
#include "SKSE/Patch.h"
#include "SKSE/SafeWrite.h"
#include "SKSE/Trampoline.h"

namespace Hooks
{
	// Both displacements exceed a signed byte, so the re-run `lea` keeps its 32-bit form.
	static_assert(DamageHook::Displacement(REL::kOldestRuntime) > 0x7F);
	static_assert(DamageHook::Displacement(REL::GameVersion{ 1, 6, 1170, 0 }) > 0x7F);

	DamageHook::Patch::Patch(std::uintptr_t returnAddress, const REL::GameVersion& version) :
		Xbyak::CodeGenerator(kBufferSize, PatchBuffer::bytes)
	{
		Xbyak::Label capture;
		Xbyak::Label back;

		mov(rcx, r13);  // the hit data becomes Capture's argument
		call(ptr[rip + capture]);
		lea(r11, ptr[rsp + Displacement(version)]);  // the displaced instruction
		jmp(ptr[rip + back]);

		L(capture);
		dq(reinterpret_cast<std::uint64_t>(&DamageHook::Capture));
		L(back);
		dq(returnAddress);
		ready();
	}

	void DamageHook::Install(std::uintptr_t site, const REL::GameVersion& version)
	{
		Patch patch{ site + kSiteSize, version };
		SKSE::safe_fill(site, 0x90, kSiteSize);

		SKSE::AllocTrampoline(patch.getSize() + SKSE::kAbsoluteJumpSlotSize);
		auto& trampoline = SKSE::GetTrampoline();
		const auto stub = trampoline.allocate(patch);
		trampoline.write_branch<5>(site, reinterpret_cast<std::uintptr_t>(stub));
	}
}
