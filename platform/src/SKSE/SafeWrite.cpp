// Protected writes into code.
#include "SKSE/SafeWrite.h"

#include <cstring>

#include "SKSE/detail/OS.h"

namespace SKSE
{
	// The copy is a plain memcpy, so `src` must hold `size` readable bytes that do not overlap the
	// destination.
	void safe_write(std::uintptr_t dst, const void* src, std::size_t size) noexcept
	{
		(void)detail::os::WithWritable(dst, size, [&] { std::memcpy(reinterpret_cast<void*>(dst), src, size); });
	}

	// DamageHook::Install uses this to blank a whole site before writing its branch there.
	void safe_fill(std::uintptr_t dst, std::uint8_t value, std::size_t count) noexcept
	{
		(void)detail::os::WithWritable(dst, count, [&] { std::memset(reinterpret_cast<void*>(dst), value, count); });
	}
}
