// The two hook entries written in machine code, because the compiler cannot promise what they
// must: Capture runs inside a game function that saved nothing around the stub, so it may touch
// only RCX and XMM0; the impact-data hook must hand the game's call on with every register and
// stack argument exactly as the caller left them, which only a jump does.
#include <cstddef>

#include "DamageHook.h"
#include "Hooks.h"

#if !defined(__x86_64__) || !(defined(__ELF__) || defined(_WIN32))
#	error "the hook entries are written for x86-64 ELF and COFF; another target needs its own"
#endif

// Symbol directives per object format. ELF: hidden (kept inside Tarsivel.so), typed and sized.
// COFF has neither; ".def ... .scl 2 (external) .type 32 (function)" marks a function, and the
// DLL exports only what its .def file lists.
#if defined(__ELF__)
#	define TARSIVEL_ASM_FUNCTION(name) ".globl " name "\n\t.hidden " name "\n\t.type " name ", @function\n" name ":\n"
#	define TARSIVEL_ASM_END(name) ".size " name ", . - " name "\n"
#	define TARSIVEL_ASM_HIDDEN(name) ".hidden " name "\n"
#else
#	define TARSIVEL_ASM_FUNCTION(name) ".globl " name "\n\t.def " name "; .scl 2; .type 32; .endef\n" name ":\n"
#	define TARSIVEL_ASM_END(name) ""
#	define TARSIVEL_ASM_HIDDEN(name) ""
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
	)" TARSIVEL_ASM_FUNCTION("TarsivelCaptureHitDamage") R"(
	movss xmm0, dword ptr [rcx + )" TARSIVEL_TOTAL_DAMAGE_OFFSET R"(]
	movss dword ptr [rip + TarsivelCapturedHitDamage], xmm0
	ret
	)" TARSIVEL_ASM_END("TarsivelCaptureHitDamage") R"(

	# RAX is the result register and carries no argument in this convention, so it is free.
	.p2align 4
	)" TARSIVEL_ASM_FUNCTION("TarsivelImpactDataHook") R"(
	mov rax, qword ptr [rip + TarsivelImpactOverride]
	test rax, rax
	jz 1f
	ret
1:
	jmp qword ptr [rip + TarsivelImpactDataTarget]
	)" TARSIVEL_ASM_END("TarsivelImpactDataHook") R"(

	)" TARSIVEL_ASM_HIDDEN("TarsivelCapturedHitDamage") TARSIVEL_ASM_HIDDEN("TarsivelImpactOverride")
	TARSIVEL_ASM_HIDDEN("TarsivelImpactDataTarget") R"(
	.att_syntax prefix
)");
