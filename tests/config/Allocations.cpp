// The test program's global operator new and delete, counting allocations.
#include "Allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
	std::atomic<std::size_t> Count{ 0 };
}

std::size_t config_test::AllocationCount() noexcept
{
	return Count.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
	Count.fetch_add(1, std::memory_order_relaxed);
	if (void* p = std::malloc(size ? size : 1))
		return p;
	throw std::bad_alloc{};
}

void* operator new[](std::size_t size)
{
	return operator new(size);
}

void operator delete(void* p) noexcept
{
	std::free(p);
}

void operator delete[](void* p) noexcept
{
	std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
	std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
	std::free(p);
}

// The library allocates with the nothrow forms too (std::stable_sort's buffer) and frees with the
// plain delete above, so they must be ours as well: the sanitizers' runtime supplies every form
// a program leaves out, and its nothrow new paired with our free is a mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
	try {
		return operator new(size);
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
	return operator new(size, tag);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
	std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
	std::free(p);
}
