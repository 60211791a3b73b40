#pragma once
// Trampoline space: executable blocks within 2 GB of the game module, handed out in pieces.
// The pool only gives out bytes; the five-byte writes live in the patch writer.

#include <cstddef>
#include <cstdint>

#include "SKSE/Patch.h"

namespace Xbyak
{
	class CodeGenerator;
}

namespace SKSE
{
	class Trampoline
	{
	public:
		// A new block of `size` bytes: from the host's branch pool when it is offered and has room,
		// else reserved beside the game module. Fatal "cannot create a trampoline with a zero size",
		// and "failed to create trampoline" when no block within reach of the module is free.
		void create(std::size_t size);

		// Fatal "Failed to handle allocation request" when the block cannot hold `size` more bytes.
		[[nodiscard]] void* allocate(std::size_t size);
		// Copies the generated code in; its size is code.getSize().
		[[nodiscard]] void* allocate(Xbyak::CodeGenerator& code);

		// Five-byte call (E8) or jump (E9) at src through a 14-byte slot to dst; returns the
		// site's previous target (src + 5 + its old rel32).
		template <std::size_t N>
		std::uintptr_t write_call(std::uintptr_t src, std::uintptr_t dst)
		{
			static_assert(N == kRel32Size, "only five-byte calls are supported");
			return detail::WriteRel32ThroughSlot(kCallOpcode, src, dst, allocate(kAbsoluteJumpSlotSize));
		}
		template <std::size_t N>
		std::uintptr_t write_branch(std::uintptr_t src, std::uintptr_t dst)
		{
			static_assert(N == kRel32Size, "only five-byte jumps are supported");
			return detail::WriteRel32ThroughSlot(kJumpOpcode, src, dst, allocate(kAbsoluteJumpSlotSize));
		}

		[[nodiscard]] std::size_t allocated_size() const noexcept { return _used; }
		[[nodiscard]] std::size_t free_size() const noexcept { return _capacity - _used; }
		[[nodiscard]] std::size_t capacity() const noexcept { return _capacity; }
		[[nodiscard]] std::uintptr_t base() const noexcept { return reinterpret_cast<std::uintptr_t>(_data); }

	private:
		std::byte* _data{ nullptr };
		std::size_t _capacity{ 0 };
		std::size_t _used{ 0 };
	};

	[[nodiscard]] Trampoline& GetTrampoline() noexcept;

	// An executable read-write block of `size` bytes whose every byte lies within 2 GB of
	// [nearBase, nearBase + nearSize), never freed. Null when there is no room.
	[[nodiscard]] void* AllocateNear(std::uintptr_t nearBase, std::size_t nearSize, std::size_t size) noexcept;
}
