// The machine code of the four functions that hold the hook sites, generated in place in the
// image so every relative call is encoded against its final address. Each function pads with
// int3 up to its site (jumping over the padding) so the site sits at its byte offset from the
// entry. Every function follows the Windows x64 convention: shadow space and a 16-byte aligned
// stack at each call.
//
// The damage function puts known values in every general register but RSP and RCX and in every
// XMM register but XMM0, runs the site, and records in the image which of them came out
// different: that is how a patch at the site is shown to disturb nothing.
#include <xbyak/xbyak.h>

#include <stdexcept>

#include "Internal.h"

namespace sim
{
	namespace
	{
		using namespace Xbyak;
		using namespace Xbyak::util;

		constexpr auto kNear = CodeGenerator::T_NEAR;

		// The values the damage function puts in each register before its site.
		constexpr std::uint64_t Known(int reg)
		{
			return std::uint64_t{ 0x5157'0000'0000'0000 } + std::uint64_t{ 0x0101'0101'0101 } * static_cast<unsigned>(reg);
		}
		constexpr std::uint64_t KnownLow(int xmm)
		{
			return std::uint64_t{ 0x0C0C'0000'0000'0000 } + std::uint64_t{ 0x1111'1111 } * static_cast<unsigned>(xmm);
		}
		constexpr std::uint64_t KnownHigh(int xmm)
		{
			return std::uint64_t{ 0x0D0D'0000'0000'0000 } + std::uint64_t{ 0x2222'2222 } * static_cast<unsigned>(xmm);
		}

		// [rsp + offset]
		RegExp Rsp(int offset)
		{
			return rsp + static_cast<std::size_t>(offset);
		}

		// Writes into the image at `entry`; `siteOffset` is where the site must begin.
		class Function : public CodeGenerator
		{
		public:
			Function(State& state, std::size_t entry, std::size_t siteOffset) :
				CodeGenerator(0x1000, state.image.as<std::uint8_t>(entry)), _siteOffset(siteOffset)
			{
			}

			// Jumps over int3 padding to the site.
			void PadToSite()
			{
				Label site;
				jmp(site, kNear);
				if (getSize() > _siteOffset)
					throw std::logic_error("sim: a function's code runs past its hook site");
				while (getSize() < _siteOffset)
					db(0xCC);
				L(site);
			}

			void Bytes(std::initializer_list<std::uint8_t> bytes)
			{
				for (auto b : bytes)
					db(b);
			}

		private:
			std::size_t _siteOffset;
		};

		std::uintptr_t Data(State& state, std::size_t offset)
		{
			return state.image.at(offset);
		}

		constexpr int kGprSave = 0x20;   // 16 slots, by register number
		constexpr int kXmmSave = 0xA0;   // 16 slots of 16 bytes
		constexpr int kXmmStash = 0x1A0; // xmm6..xmm15 of the caller
		constexpr int kDamageFrame = 0x248;

		void BuildDamage(State& state, const SiteLayout& site, bool other)
		{
			Function f{ state, site.entry, site.offset };
			const std::uint32_t d = REL::EraOf(state.options.version) == REL::Era::kSE ? 0xD0 : 0xC0;  // the frame differs by era
			const Reg64 callee[] = { rbx, rbp, rsi, rdi, r12, r13, r14, r15 };
			for (const auto& r : callee)
				f.push(r);
			f.sub(rsp, kDamageFrame);
			for (int i = 6; i < 16; ++i)
				f.movdqu(ptr[Rsp(kXmmStash + 16 * (i - 6))], Xmm(i));

			f.mov(r13, rcx);
			f.mov(rax, Data(state, ImageLayout::kSavedRsp));
			f.mov(ptr[rax], rsp);
			f.mov(rax, Data(state, ImageLayout::kSavedHit));
			f.mov(ptr[rax], r13);
			for (int i = 1; i < 16; ++i) {
				f.mov(rax, KnownLow(i));
				f.movq(Xmm(i), rax);
				f.mov(rax, KnownHigh(i));
				f.movq(xmm0, rax);
				f.punpcklqdq(Xmm(i), xmm0);
			}
			const int known[] = { 0, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15 };
			for (int r : known)
				f.mov(Reg64(r), Known(r));
			if (other)
				f.lea(r11, ptr[rsp + d]);
			f.PadToSite();
			if (other)
				f.Bytes({ 0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00 });  // an 8-byte nop
			else
				f.Bytes({ 0x4C, 0x8D, 0x9C, 0x24, static_cast<std::uint8_t>(d), 0x00, 0x00, 0x00 });  // lea r11, [rsp + d]

			for (int r = 0; r < 16; ++r)
				if (r != 4)
					f.mov(ptr[Rsp(kGprSave + 8 * r)], Reg64(r));
			for (int i = 1; i < 16; ++i)
				f.movdqu(ptr[Rsp(kXmmSave + 16 * i)], Xmm(i));

			f.xor_(eax, eax);
			auto flagUnless = [&](int bit, auto&& compare) {
				Label same;
				compare();
				f.je(same, kNear);
				f.bts(eax, static_cast<std::uint8_t>(bit));
				f.L(same);
			};
			f.mov(rdx, Data(state, ImageLayout::kSavedRsp));
			f.mov(rdx, ptr[rdx]);
			flagUnless(4, [&] { f.cmp(rdx, rsp); });
			for (int r : known) {
				if (r == 11)
					continue;
				flagUnless(r, [&] {
					f.mov(rcx, Known(r));
					f.cmp(ptr[Rsp(kGprSave + 8 * r)], rcx);
				});
			}
			flagUnless(11, [&] {
				f.lea(rcx, ptr[rdx + d]);
				f.cmp(ptr[Rsp(kGprSave + 8 * 11)], rcx);
			});
			flagUnless(13, [&] {
				f.mov(rcx, Data(state, ImageLayout::kSavedHit));
				f.mov(rcx, ptr[rcx]);
				f.cmp(ptr[Rsp(kGprSave + 8 * 13)], rcx);
			});
			for (int i = 1; i < 16; ++i) {
				Label bad, same;
				f.mov(rcx, KnownLow(i));
				f.cmp(ptr[Rsp(kXmmSave + 16 * i)], rcx);
				f.jne(bad, kNear);
				f.mov(rcx, KnownHigh(i));
				f.cmp(ptr[Rsp(kXmmSave + 16 * i + 8)], rcx);
				f.je(same, kNear);
				f.L(bad);
				f.bts(eax, static_cast<std::uint8_t>(kMismatchXmmShift + static_cast<unsigned>(i)));
				f.L(same);
			}
			f.mov(rcx, Data(state, ImageLayout::kMismatch));
			f.mov(ptr[rcx], rax);
			f.mov(rcx, Data(state, ImageLayout::kRuns));
			f.inc(qword[rcx]);

			for (int i = 6; i < 16; ++i)
				f.movdqu(Xmm(i), ptr[Rsp(kXmmStash + 16 * (i - 6))]);
			f.add(rsp, kDamageFrame);
			for (int i = 7; i >= 0; --i)
				f.pop(callee[i]);
			f.ret();
			f.ready();
		}

		// The site calls `target`: E8 rel32, or in the other build FF 15 through a pointer.
		void EmitCall(Function& f, std::uintptr_t target, bool other, Label& pointer)
		{
			if (other)
				f.call(ptr[rip + pointer]);
			else
				f.call(reinterpret_cast<const void*>(target));
		}

		void EmitPointer(Function& f, std::uintptr_t target, bool other, Label& pointer)
		{
			if (!other)
				return;
			f.align(8);
			f.L(pointer);
			f.dq(target);
		}

		// BGSImpactData* (void* hit): calls the impact-data function with four register and two
		// stack arguments.
		void BuildImpact(State& state, SiteLayout& site, std::uintptr_t impactDataSlot, bool other)
		{
			Function f{ state, site.entry, site.offset };
			Label pointer;
			f.push(rbx);
			f.sub(rsp, 0x40);
			f.mov(rdx, kImpactArgument[0]);
			f.mov(r8, kImpactArgument[1]);
			f.mov(r9, kImpactArgument[2]);
			f.mov(rax, kImpactArgument[3]);
			f.mov(ptr[Rsp(0x20)], rax);
			f.mov(rax, kImpactArgument[4]);
			f.mov(ptr[Rsp(0x28)], rax);
			f.PadToSite();
			EmitCall(f, impactDataSlot, other, pointer);
			f.add(rsp, 0x40);
			f.pop(rbx);
			f.ret();
			EmitPointer(f, impactDataSlot, other, pointer);
			f.ready();
			site.callTarget = impactDataSlot;
		}

		// uintptr_t (Projectile*): the projectile's virtual operation at 0x5C0.
		void BuildProjectile(State& state, const SiteLayout& site, bool other)
		{
			Function f{ state, site.entry, site.offset };
			f.push(rbx);
			f.sub(rsp, 0x20);
			f.mov(rbx, rcx);
			f.mov(rax, ptr[rcx]);
			f.PadToSite();
			if (other)
				f.Bytes({ 0x48, 0x8B, 0x80, 0xC0, 0x05, 0x00, 0x00, 0xFF, 0xD0 });  // mov rax, [rax + 0x5C0]; call rax
			else
				f.Bytes({ 0xFF, 0x90, 0xC0, 0x05, 0x00, 0x00 });  // call [rax + 0x5C0]
			f.add(rsp, 0x20);
			f.pop(rbx);
			f.ret();
			f.ready();
		}

		// uintptr_t (void* context, HitData* hit): the game's hit-data function.
		void BuildHit(State& state, SiteLayout& site, std::uintptr_t hitDataSlot, bool other)
		{
			Function f{ state, site.entry, site.offset };
			Label pointer;
			f.push(rbx);
			f.sub(rsp, 0x20);
			f.PadToSite();
			EmitCall(f, hitDataSlot, other, pointer);
			f.add(rsp, 0x20);
			f.pop(rbx);
			f.ret();
			EmitPointer(f, hitDataSlot, other, pointer);
			f.ready();
			site.callTarget = hitDataSlot;
		}
	}

	void BuildCode(State& state, std::uintptr_t hitDataSlot, std::uintptr_t impactDataSlot)
	{
		// The functions the E8 sites call begin by counting calls that arrive with the stack
		// not 16-byte aligned (RSP + 8 not a multiple of 16); such a call goes on through a frame
		// that realigns it and copies the two stack arguments, so the game's code still runs.
		// R11 is free at a call boundary and carries no argument.
		std::uintptr_t checked[2] = {};
		{
			CodeGenerator g{ 0x200, state.image.as<std::uint8_t>(ImageLayout::kEntryChecks) };
			const std::uintptr_t targets[2] = { hitDataSlot, impactDataSlot };
			for (std::size_t i = 0; i < 2; ++i) {
				Label aligned, target;
				g.align(16);
				checked[i] = reinterpret_cast<std::uintptr_t>(g.getCurr());
				g.lea(r11, g.ptr[rsp + 8]);
				g.test(r11b, 15);
				g.jz(aligned, kNear);
				g.mov(r11, Data(state, ImageLayout::kMisaligned));
				g.inc(g.qword[r11]);
				g.sub(rsp, 0x30);  // RSP was 8 off: now aligned at the call
				g.mov(r11, g.ptr[rsp + 0x30 + 0x28]);
				g.mov(g.ptr[rsp + 0x20], r11);
				g.mov(r11, g.ptr[rsp + 0x30 + 0x30]);
				g.mov(g.ptr[rsp + 0x28], r11);
				g.call(g.ptr[rip + target]);
				g.add(rsp, 0x30);
				g.ret();
				g.L(aligned);
				g.jmp(g.ptr[rip + target]);
				g.L(target);
				g.dq(targets[i]);
			}
			g.ready();
		}
		hitDataSlot = checked[0];
		impactDataSlot = checked[1];

		const auto& o = state.options;
		BuildDamage(state, state.sites[static_cast<std::size_t>(Site::kDamage)], o.otherDamageSite);
		BuildImpact(state, state.sites[static_cast<std::size_t>(Site::kImpactData)], impactDataSlot,
			o.otherImpactDataSite);
		BuildProjectile(state, state.sites[static_cast<std::size_t>(Site::kProjectileImpact)],
			o.otherProjectileImpactSite);
		BuildHit(state, state.sites[static_cast<std::size_t>(Site::kHitData)], hitDataSlot, o.otherHitDataSite);
	}
}
