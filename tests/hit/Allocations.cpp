// The program's global operator new and delete, counting allocations. A file of its
// own, so that no caller sees them inlined.

#include "Allocations.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
	// Routes the replaced operator new forms through TryAllocate, which adds one to this shared
	// counter per request. The throwing forms go through Allocate, which turns a null result into
	// std::bad_alloc, while the nothrow forms hand the null back. Allocations() reads a running
	// total that never goes down, so a caller takes it before and after the code it measures.
	std::atomic<std::size_t> Count{ 0 };

	void* TryAllocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) noexcept
	{
		// Counted before the attempt, so a failed request counts too. Relaxed order is enough
		// because no other data depends on the counter.
		Count.fetch_add(1, std::memory_order_relaxed);
		// malloc(0) may return null, which Allocate would take for a failure, while operator new
		// must return a non-null pointer even for size 0.
		size = size ? size : 1;
		if (alignment <= alignof(std::max_align_t))
			return std::malloc(size);
		// aligned_alloc wants a size that is a multiple of the alignment: 40 bytes at 64 become
		// (40 + 63) / 64 * 64 = 64.
		return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
	}

	void* Allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t))
	{
		if (void* p = TryAllocate(size, alignment))
			return p;
		throw std::bad_alloc{};
	}
}

namespace hit
{
	std::size_t Allocations() noexcept { return Count.load(std::memory_order_relaxed); }
}

// Every form of the pair, so that nothing reaches the library's own with our blocks.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
	return TryAllocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
	return TryAllocate(size, static_cast<std::size_t>(a));
}
// std::free takes blocks from both malloc and aligned_alloc and ignores null, so the size and
// alignment arguments of the other forms can be dropped.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
