// The program's operator new and delete. Each block carries its size in a 16-byte header so
// unsized deletes count too. Kept in a file of its own so no caller sees them inlined. The
// nothrow forms are replaced as well: the library's default ones would call ours, but a
// runtime that supplies its own (a sanitizer's) would pair its new with our delete.
#include "Allocations.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
	std::atomic<std::size_t> Count{ 0 };
	std::atomic<std::size_t> Live{ 0 };
	constexpr std::size_t kHeader = 16;

	void* Allocate(std::size_t size) noexcept
	{
		auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
		if (!block)
			return nullptr;
		std::memcpy(block, &size, sizeof size);
		Count.fetch_add(1, std::memory_order_relaxed);
		Live.fetch_add(size, std::memory_order_relaxed);
		return block + kHeader;
	}

	void Free(void* p) noexcept
	{
		if (!p)
			return;
		auto* block = static_cast<unsigned char*>(p) - kHeader;
		std::size_t size = 0;
		std::memcpy(&size, block, sizeof size);
		Live.fetch_sub(size, std::memory_order_relaxed);
		std::free(block);
	}
}

std::size_t AllocationCount() noexcept
{
	return Count.load(std::memory_order_relaxed);
}

std::size_t LiveHeapBytes() noexcept
{
	return Live.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
	if (void* p = Allocate(size))
		return p;
	throw std::bad_alloc{};
}

void* operator new[](std::size_t size)
{
	return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
	return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
	return Allocate(size);
}

void operator delete(void* p) noexcept
{
	Free(p);
}

void operator delete[](void* p) noexcept
{
	Free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
	Free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
	Free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
	Free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
	Free(p);
}
