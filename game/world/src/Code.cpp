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

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "Arrow.h"
#include "Code.h"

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

		// Writes a site-holding function into the image at its entry, with its site at its offset.
		class Function : public CodeGenerator
		{
		public:
			Function(State& state, const SiteFunction& site) :
				CodeGenerator(0x1000, state.image.as<std::uint8_t>(site.entry)), _site(site)
			{
			}

			// Jumps over the padding to the site. The padding holds `dead`, code that is never run,
			// then int3 up to the site, or, when the site has moved, up to where the table puts it
			// and from there other instructions (nops) up to the site.
			template <class Dead>
			void PadToSite(Dead&& dead)
			{
				Label site;
				jmp(site, kNear);
				dead(*this);
				if (getSize() > _site.tableOffset || getSize() > _site.offset)
					throw std::logic_error("sim: a function's code runs past its hook site");
				while (getSize() < std::min(_site.tableOffset, _site.offset))
					db(0xCC);
				while (getSize() < _site.offset)
					db(0x90);
				L(site);
			}

			void Bytes(std::initializer_list<std::uint8_t> bytes)
			{
				for (auto b : bytes)
					db(b);
			}

			// The four little-endian bytes of `value`.
			void Dword(std::uint32_t value)
			{
				for (int i = 0; i < 4; ++i)
					db(static_cast<std::uint8_t>(value >> (8 * i)));
			}

		private:
			const SiteFunction& _site;
		};

		std::uintptr_t Data(State& state, std::size_t offset)
		{
			return state.image.at(offset);
		}

		// The frame's displacement that the damage site's `lea r11, [rsp + D]` adds; it differs by era.
		std::uint32_t FrameDisplacement(const State& state)
		{
			return REL::EraOf(state.options.version) == REL::Era::kSE ? 0xD0 : 0xC0;
		}

		// Bytes of the page beside the image, 16-byte aligned.
		std::uint8_t* TakeBeside(State& state, std::size_t size)
		{
			auto* page = state.image.Beside();
			const auto used = (state.besideUsed + 15) & ~std::size_t{ 15 };
			if (used + size > ImageLayout::kPage)
				throw std::logic_error("sim: the page beside the image is full");
			state.besideUsed = used + size;
			return page + used;
		}

		// `opcode` rel32 reaching `target`, for code that will run at `at` (default: where written).
		void WriteRel32(std::uint8_t* out, std::uint8_t opcode, std::uintptr_t target, std::uintptr_t at = 0)
		{
			const auto from = at ? at : reinterpret_cast<std::uintptr_t>(out);
			const auto distance = static_cast<std::int64_t>(target - (from + 5));
			if (distance < INT32_MIN || distance > INT32_MAX)
				throw std::logic_error("sim: a rel32 beyond reach");
			const auto rel = static_cast<std::int32_t>(distance);
			out[0] = opcode;
			std::memcpy(out + 1, &rel, sizeof(rel));
		}

		// FF 25 00000000 and the address: jmp [rip + 0] to it.
		void WriteAbsoluteJump(std::uint8_t* out, const std::uint8_t* destination)
		{
			const std::uint8_t jump[6] = { 0xFF, 0x25, 0, 0, 0, 0 };
			std::memcpy(out, jump, sizeof(jump));
			const auto address = reinterpret_cast<std::uintptr_t>(destination);
			std::memcpy(out + 6, &address, sizeof(address));
		}

		// Code that is never run, between a function's jump and its site, such as a compiler leaves
		// around: calls of other functions, and the bytes 0x4C, 0xE8 and 0xFF 0x90 in instructions
		// that are not the site's, so that a search that is not strict finds them. An ambiguous
		// build adds a second copy of the site's own instruction.
		void Decoys(Function& f, const State& state, Site own)
		{
			const auto d = FrameDisplacement(state);
			for (std::size_t i = 0; i < kSiteCount; ++i)
				if (state.sites[i].callee != 0 && static_cast<Site>(i) != own)
					f.call(reinterpret_cast<const void*>(state.sites[i].callee));
			f.call(reinterpret_cast<const void*>(state.image.at(ImageLayout::kJumpSlots)));  // a game function
			f.Bytes({ 0x4C, 0x8B, 0x9C, 0x24 });  // mov r11, [rsp + d]
			f.Dword(d);
			f.Bytes({ 0x4C, 0x8D, 0x9C, 0x24 });  // lea r11, [rsp + the other era's d]
			f.Dword(d == 0xC0 ? 0xD0 : 0xC0);
			f.Bytes({ 0xFF, 0x90, 0xB8, 0x05, 0x00, 0x00 });        // call [rax + 0x5B8]
			f.Bytes({ 0x48, 0x8B, 0x80, 0xC0, 0x05, 0x00, 0x00 });  // mov rax, [rax + 0x5C0]
			f.Bytes({ 0xB8, 0xE8, 0x4C, 0xFF, 0x90 });              // mov eax, 0x90FF4CE8
			f.Bytes({ 0x41, 0xB8, 0xE8, 0x10, 0x00, 0x00 });        // mov r8d, 0x10E8
			if (state.options.sites.layout != SiteLayout::kAmbiguous)
				return;
			switch (own) {
			case Site::kDamage:
				f.Bytes({ 0x4C, 0x8D, 0x9C, 0x24 });
				f.Dword(d);
				return;
			case Site::kProjectileImpact:
				f.Bytes({ 0xFF, 0x90, 0xC0, 0x05, 0x00, 0x00 });
				return;
			case Site::kImpactData:
			case Site::kHitData:
				f.call(reinterpret_cast<const void*>(state.sites[static_cast<std::size_t>(own)].callee));
				return;
			}
		}

		constexpr int kGprSave = 0x20;   // 16 slots, by register number
		constexpr int kXmmSave = 0xA0;   // 16 slots of 16 bytes
		constexpr int kXmmStash = 0x1A0; // xmm6..xmm15 of the caller
		constexpr int kDamageFrame = 0x248;

		void BuildDamage(State& state, const SiteFunction& site, SiteBytes bytes)
		{
			Function f{ state, site };
			const auto d = FrameDisplacement(state);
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
			if (bytes == SiteBytes::kOther) {
				f.mov(r11, rsp);
				f.add(r11, d);
			}
			f.PadToSite([&](Function& g) { Decoys(g, state, Site::kDamage); });
			switch (bytes) {
			case SiteBytes::kGame:
				f.Bytes({ 0x4C, 0x8D, 0x9C, 0x24 });  // lea r11, [rsp + d]
				f.Dword(d);
				break;
			case SiteBytes::kOther:
				f.Bytes({ 0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00 });  // an 8-byte nop
				break;
			case SiteBytes::kWrongRest:
				f.Bytes({ 0x4C, 0x8D, 0x1C, 0x24 });  // lea r11, [rsp]
				f.Bytes({ 0x49, 0x81, 0xC3 });        // add r11, d
				f.Dword(d);
				break;
			}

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


		// The site calls `target` (E8 rel32), or in the other build through a pointer (FF 15); the
		// build with the wrong rest calls a jump outside the game's code, which goes on to `target`.
		void EmitCall(State& state, Function& f, std::uintptr_t target, SiteBytes bytes, Label& pointer, SiteFunction& site)
		{
			site.callee = target;
			site.callTarget = target;
			switch (bytes) {
			case SiteBytes::kGame:
				f.call(reinterpret_cast<const void*>(target));
				return;
			case SiteBytes::kOther:
				f.call(ptr[rip + pointer]);
				return;
			case SiteBytes::kWrongRest: {
				auto* jump = TakeBeside(state, 16);
				WriteRel32(jump, 0xE9, target);
				site.callTarget = reinterpret_cast<std::uintptr_t>(jump);
				f.call(jump);
				return;
			}
			}
		}

		void EmitPointer(Function& f, std::uintptr_t target, SiteBytes bytes, Label& pointer)
		{
			if (bytes != SiteBytes::kOther)
				return;
			f.align(8);
			f.L(pointer);
			f.dq(target);
		}

		// BGSImpactData* (void* hit): calls the impact-data function with four register and two
		// stack arguments.
		void BuildImpact(State& state, SiteFunction& site, std::uintptr_t callee, SiteBytes bytes)
		{
			Function f{ state, site };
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
			f.PadToSite([&](Function& g) { Decoys(g, state, Site::kImpactData); });
			EmitCall(state, f, callee, bytes, pointer, site);
			f.add(rsp, 0x40);
			f.pop(rbx);
			f.ret();
			EmitPointer(f, callee, bytes, pointer);
			f.ready();
		}

		// uintptr_t (Projectile*): the projectile's virtual operation at 0x5C0.
		void BuildProjectile(State& state, const SiteFunction& site, SiteBytes bytes)
		{
			Function f{ state, site };
			f.push(rbx);
			f.sub(rsp, 0x20);
			f.mov(rbx, rcx);
			f.mov(rax, ptr[rcx]);
			if (bytes == SiteBytes::kWrongRest)
				f.add(rax, 8);  // so that slot 0x5B8 of what it points at is the table's 0x5C0
			f.PadToSite([&](Function& g) { Decoys(g, state, Site::kProjectileImpact); });
			switch (bytes) {
			case SiteBytes::kGame:
				f.Bytes({ 0xFF, 0x90, 0xC0, 0x05, 0x00, 0x00 });  // call [rax + 0x5C0]
				break;
			case SiteBytes::kOther:
				f.Bytes({ 0x48, 0x8B, 0x80, 0xC0, 0x05, 0x00, 0x00, 0xFF, 0xD0 });  // mov rax, [rax + 0x5C0]; call rax
				break;
			case SiteBytes::kWrongRest:
				f.Bytes({ 0xFF, 0x90, 0xB8, 0x05, 0x00, 0x00 });  // call [rax + 0x5B8]
				break;
			}
			f.add(rsp, 0x20);
			f.pop(rbx);
			f.ret();
			f.ready();
		}

		// uintptr_t (void* context, HitData* hit): the game's hit-data function.
		void BuildHit(State& state, SiteFunction& site, std::uintptr_t callee, SiteBytes bytes)
		{
			Function f{ state, site };
			Label pointer;
			f.push(rbx);
			f.sub(rsp, 0x20);
			f.PadToSite([&](Function& g) { Decoys(g, state, Site::kHitData); });
			EmitCall(state, f, callee, bytes, pointer, site);
			f.add(rsp, 0x20);
			f.pop(rbx);
			f.ret();
			EmitPointer(f, callee, bytes, pointer);
			f.ready();
		}

		// The call at `site` hooked by another plug-in, as a kit's five-byte call write leaves it: E8
		// to a 14-byte jump slot in that plug-in's own memory, which jumps to its handler; the
		// handler counts the call and jumps on to what the site called before.
		void Chain(State& state, SiteFunction& site)
		{
			auto* block = TakeBeside(state, 48);
			auto* handler = block + 16;
			auto* count = block + 40;
			WriteAbsoluteJump(block, handler);
			// lock inc qword ptr [rip + count]: flags only change, which a call may do.
			const std::uint8_t increment[4] = { 0xF0, 0x48, 0xFF, 0x05 };
			std::memcpy(handler, increment, sizeof(increment));
			const auto rel = static_cast<std::int32_t>(count - (handler + 8));
			std::memcpy(handler + 4, &rel, sizeof(rel));
			WriteAbsoluteJump(handler + 8, reinterpret_cast<const std::uint8_t*>(site.callTarget));
			std::memset(count, 0, 8);

			const auto at = state.image.at(site.entry + site.offset);
			std::uint8_t call[5];
			WriteRel32(call, 0xE8, reinterpret_cast<std::uintptr_t>(block), at);
			state.image.Write(at, call);
			site.callTarget = reinterpret_cast<std::uintptr_t>(block);
			site.chainedCalls = reinterpret_cast<const std::uint64_t*>(count);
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
		auto& sites = state.sites;
		const auto& options = state.options.sites;
		const auto at = [](Site site) { return static_cast<std::size_t>(site); };
		// Known before any function is written: each function's decoys call the others' callees.
		sites[at(Site::kHitData)].callee = checked[0];
		sites[at(Site::kImpactData)].callee = checked[1];

		BuildDamage(state, sites[at(Site::kDamage)], options.bytes[at(Site::kDamage)]);
		BuildImpact(state, sites[at(Site::kImpactData)], checked[1], options.bytes[at(Site::kImpactData)]);
		BuildProjectile(state, sites[at(Site::kProjectileImpact)], options.bytes[at(Site::kProjectileImpact)]);
		BuildHit(state, sites[at(Site::kHitData)], checked[0], options.bytes[at(Site::kHitData)]);
		for (const auto site : { Site::kImpactData, Site::kHitData })
			if (options.chained[at(site)])
				Chain(state, sites[at(site)]);
	}
}
