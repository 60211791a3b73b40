// The program's global operator new and delete, counting allocations. Left out under
// the address sanitizer, which replaces them itself.

#include "Allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// Replaces the global operator new and delete with versions on top of malloc and free that raise
// one shared counter for each allocation. The counter never goes down, so a test compares
// Allocations() before and after the code it measures. In address sanitizer builds the
// replacements are left out, CountingAllocations() is false and the count stays 0.
#	define TARSIVEL_COUNT_ALLOCATIONS 0
#else
#	define TARSIVEL_COUNT_ALLOCATIONS 1
#endif

namespace
{
	// Constant-initialised, so allocations made by static constructors in other sources are
	// counted correctly. Atomic because any thread may allocate.
	std::atomic<std::size_t> Count{ 0 };

#if TARSIVEL_COUNT_ALLOCATIONS
	void* Allocate(std::size_t size)
	{
		Count.fetch_add(1, std::memory_order_relaxed);
		// malloc(0) may return null, which would look like a failure here.
		if (void* p = std::malloc(size ? size : 1))
			return p;
		throw std::bad_alloc{};
	}
#endif
}

namespace feedback
{
	bool CountingAllocations() noexcept { return TARSIVEL_COUNT_ALLOCATIONS != 0; }
	std::size_t Allocations() noexcept { return Count.load(std::memory_order_relaxed); }
}

#if TARSIVEL_COUNT_ALLOCATIONS

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t size, std::align_val_t align)
{
	Count.fetch_add(1, std::memory_order_relaxed);
	const auto alignment = static_cast<std::size_t>(align);
	// The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
	// alignment 16 become 32.
	if (void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment))
		return p;
	throw std::bad_alloc{};
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif
