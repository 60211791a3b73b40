// The two hook entries written in machine code, because the compiler cannot promise what they
// must: Capture runs inside a game function that saved nothing around the stub, so it may touch
// only RCX and XMM0; the impact-data hook must hand the game's call on with every register and
// stack argument exactly as the caller left them, which only a jump does.
#include <cstddef>

#include "DamageHook.h"
#include "Hooks.h"

#if !defined(__ELF__) || !defined(__x86_64__)
#	error "the hook entries are written for x86-64 ELF; another target needs its own"
#endif

namespace Hooks
{
	std::uintptr_t ImpactDataTarget = 0;
}

// The assembly below addresses totalDamage by this literal offset.
#define TARSIVEL_TOTAL_DAMAGE_OFFSET "0x50"
static_assert(offsetof(RE::HitData, totalDamage) == 0x50);

// Both entries follow the game's convention: the first argument arrives in RCX.
asm(R"(
	.intel_syntax noprefix
	.text

	.p2align 4
	.globl TarsivelCaptureHitDamage
	.hidden TarsivelCaptureHitDamage
	.type TarsivelCaptureHitDamage, @function
TarsivelCaptureHitDamage:
	movss xmm0, dword ptr [rcx + )" TARSIVEL_TOTAL_DAMAGE_OFFSET R"(]
	movss dword ptr [rip + TarsivelCapturedHitDamage], xmm0
	ret
	.size TarsivelCaptureHitDamage, . - TarsivelCaptureHitDamage

	# RAX is the result register and carries no argument in this convention, so it is free.
	.p2align 4
	.globl TarsivelImpactDataHook
	.hidden TarsivelImpactDataHook
	.type TarsivelImpactDataHook, @function
TarsivelImpactDataHook:
	mov rax, qword ptr [rip + TarsivelImpactOverride]
	test rax, rax
	jz 1f
	ret
1:
	jmp qword ptr [rip + TarsivelImpactDataTarget]
	.size TarsivelImpactDataHook, . - TarsivelImpactDataHook

	.hidden TarsivelCapturedHitDamage
	.hidden TarsivelImpactOverride
	.hidden TarsivelImpactDataTarget
	.att_syntax prefix
)");
