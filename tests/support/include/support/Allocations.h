#pragma once
// The one counting allocator of the test programs and the benchmark program: the global
// operator new and delete, counting the allocations made and the bytes still live (exactly as
// requested; the C library's own bookkeeping is not counted, for either side of a comparison).
// Linked from tarsivel_test_alloc, which needs no test framework.

#include <cstddef>

namespace support
{
	// False where the address sanitizer's runtime owns operator new: nothing is counted there.
	[[nodiscard]] bool CountingAllocations() noexcept;
	[[nodiscard]] std::size_t AllocationCount() noexcept;
	[[nodiscard]] std::size_t LiveHeapBytes() noexcept;
}
