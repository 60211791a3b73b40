// The program's global operator new and delete. Every block carries a 16-byte header before it
// (its size, and how far the header sits from the start of the C library's block), so unsized
// and aligned deletes count too and every delete form frees every new form's block. A file of
// its own, so that no caller sees the pair inlined.
//
// Every form is replaced, the nothrow ones included: the library's default nothrow forms would
// call ours, but a runtime that supplies its own pairs its new with our delete. Under the
// address sanitizer none is replaced: its runtime owns them all and checks their pairing.

#include "support/Allocations.h"

#if defined(__SANITIZE_ADDRESS__)
#	define TARSIVEL_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#	if __has_feature(address_sanitizer)
#		define TARSIVEL_COUNT_ALLOCATIONS 0
#	endif
#endif
#ifndef TARSIVEL_COUNT_ALLOCATIONS
#	define TARSIVEL_COUNT_ALLOCATIONS 1
#endif

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
	std::atomic<std::size_t> Count{ 0 };
	std::atomic<std::size_t> Live{ 0 };

#if TARSIVEL_COUNT_ALLOCATIONS
	struct Header
	{
		std::size_t size;
		std::size_t offset;  // from the C library's block to the caller's
	};
	constexpr std::size_t kHeader = 16;
	static_assert(sizeof(Header) == kHeader && kHeader % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0);

	void* TryAllocate(std::size_t size, std::size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__) noexcept
	{
		const std::size_t slack = alignment > kHeader ? alignment : 0;
		auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader + slack));
		if (!block)
			return nullptr;
		auto user = reinterpret_cast<std::uintptr_t>(block) + kHeader;
		if (slack)
			user = (user + alignment - 1) & ~(alignment - 1);
		const Header header{ size, user - reinterpret_cast<std::uintptr_t>(block) };
		std::memcpy(reinterpret_cast<void*>(user - kHeader), &header, sizeof header);
		Count.fetch_add(1, std::memory_order_relaxed);
		Live.fetch_add(size, std::memory_order_relaxed);
		return reinterpret_cast<void*>(user);
	}

	void* Allocate(std::size_t size, std::size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__)
	{
		if (void* p = TryAllocate(size, alignment))
			return p;
		throw std::bad_alloc{};
	}

	void Free(void* p) noexcept
	{
		if (!p)
			return;
		Header header{};
		std::memcpy(&header, static_cast<unsigned char*>(p) - kHeader, sizeof header);
		Live.fetch_sub(header.size, std::memory_order_relaxed);
		std::free(static_cast<unsigned char*>(p) - header.offset);
	}

	std::size_t Alignment(std::align_val_t a) noexcept { return static_cast<std::size_t>(a); }
#endif
}

namespace support
{
	bool CountingAllocations() noexcept { return TARSIVEL_COUNT_ALLOCATIONS != 0; }
	std::size_t AllocationCount() noexcept { return Count.load(std::memory_order_relaxed); }
	std::size_t LiveHeapBytes() noexcept { return Live.load(std::memory_order_relaxed); }
}

#if TARSIVEL_COUNT_ALLOCATIONS
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, Alignment(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, Alignment(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
	return TryAllocate(size, Alignment(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
	return TryAllocate(size, Alignment(a));
}
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
#endif
