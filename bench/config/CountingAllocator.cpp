// The program's operator new and delete, keeping a count of live bytes. Each
// block carries its size in a 16-byte header so unsized deletes count too.
#include "CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
	std::atomic<std::size_t> Live{ 0 };
	constexpr std::size_t kHeader = 16;
}

std::size_t LiveHeapBytes() noexcept
{
	return Live.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
	auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
	if (!block)
		throw std::bad_alloc{};
	std::memcpy(block, &size, sizeof size);
	Live.fetch_add(size, std::memory_order_relaxed);
	return block + kHeader;
}

void* operator new[](std::size_t size)
{
	return operator new(size);
}

void operator delete(void* p) noexcept
{
	if (!p)
		return;
	auto* block = static_cast<unsigned char*>(p) - kHeader;
	std::size_t size = 0;
	std::memcpy(&size, block, sizeof size);
	Live.fetch_sub(size, std::memory_order_relaxed);
	std::free(block);
}

void operator delete[](void* p) noexcept
{
	operator delete(p);
}

void operator delete(void* p, std::size_t) noexcept
{
	operator delete(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
	operator delete(p);
}
