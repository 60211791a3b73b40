// Protected writes into code.
#include "SKSE/SafeWrite.h"

#include <cstring>

#include "SKSE/detail/OS.h"

namespace SKSE
{
	void safe_write(std::uintptr_t dst, const void* src, std::size_t size) noexcept
	{
		(void)detail::os::WithWritable(dst, size, [&] { std::memcpy(reinterpret_cast<void*>(dst), src, size); });
	}

	// Copies only once the whole range has passed, so `out` is untouched on false.
	bool ReadExecutable(std::uintptr_t src, std::span<std::uint8_t> out) noexcept
	{
		if (out.empty())
			return true;
		// Refuses a range that wraps past the top of memory: 0xFFFFFFFFFFFFFFF0 plus 0x20 is 0x10.
		if (src + out.size() < src)
			return false;
		detail::os::Mapping regions[4];
		const auto count = detail::os::QueryProtection(src, out.size(), regions, std::size(regions));
		if (!count)
			return false;
		// Each mapping needs both bits, so a range that starts in code and runs into read-only
		// data fails.
		constexpr auto kReadExecute = detail::os::kRead | detail::os::kExecute;
		for (std::size_t i = 0; i < *count; ++i)
			if ((regions[i].protection & kReadExecute) != kReadExecute)
				return false;
		std::memcpy(out.data(), reinterpret_cast<const void*>(src), out.size());
		return true;
	}

	void safe_fill(std::uintptr_t dst, std::uint8_t value, std::size_t count) noexcept
	{
		(void)detail::os::WithWritable(dst, count, [&] { std::memset(reinterpret_cast<void*>(dst), value, count); });
	}
}
