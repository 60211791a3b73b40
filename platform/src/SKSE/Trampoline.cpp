// The trampoline pool: one current block, handed out front to back, never freed.
#include "SKSE/Trampoline.h"

#include <cstring>

#include <xbyak/xbyak.h>

#include "REL/Relocation.h"
#include "SKSE/API.h"
#include "SKSE/Fatal.h"
#include "SKSE/Log.h"
#include "SKSE/detail/OS.h"

namespace SKSE
{
	void Trampoline::create(std::size_t size)
	{
		if (size == 0)
			stl::report_and_fail("cannot create a trampoline with a zero size");

		void* block = nullptr;
		if (const auto* pool = GetTrampolineInterface()) {
			block = pool->allocateFromBranchPool(GetPluginHandle(), size);
			// The pool is shared by every plug-in, so a full one is ordinary.
			if (!block)
				log::info("trampoline: the host's branch pool has no room for {} bytes; reserving them beside the game module", size);
		}
		if (!block) {
			// The block must lie near the module because a rel32 call or jump reaches only about 2
			// GB either way.
			const auto& module = REL::Module::get();
			block = AllocateNear(module.base(), module.size(), size);
		}
		if (!block)
			stl::report_and_fail("failed to create trampoline");

		// Only the bookkeeping moves to the new block; pieces handed out from an earlier one stay
		// where they are, and hooks may still run through them.
		_data = static_cast<std::byte*>(block);
		_capacity = size;
		_used = 0;
		log::debug("trampoline: {} bytes at {:#x}", size, base());
	}

	void* Trampoline::allocate(std::size_t size)
	{
		// Also catches a call made before create(), when there is no block at all.
		if (!_data || size > free_size())
			stl::report_and_fail("Failed to handle allocation request");
		// Pieces are packed with no alignment: after pieces of 30 and 14 bytes, the next starts at
		// byte 44.
		void* piece = _data + _used;
		_used += size;
		log::debug("trampoline: {} of {} bytes used", _used, _capacity);
		return piece;
	}

	void* Trampoline::allocate(Xbyak::CodeGenerator& code)
	{
		const auto size = code.getSize();
		void* piece = allocate(size);
		// The code is copied as one piece, so rip-relative references inside it still hold, but a
		// relative reference to anything outside the buffer would miss its target.
		std::memcpy(piece, code.getCode(), size);
		return piece;
	}

	Trampoline& GetTrampoline() noexcept
	{
		static Trampoline trampoline;
		return trampoline;
	}

	void* AllocateNear(std::uintptr_t nearBase, std::size_t nearSize, std::size_t size) noexcept
	{
		return detail::os::AllocateNear(nearBase, nearSize, size);
	}
}
