#pragma once
// windows.h for the Windows OS layer only, with the macros that would rename our code taken
// back out, and the UTF-8 / UTF-16 conversions the wide Win32 calls need.

#ifndef NOMINMAX
#	define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#	define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Defined empty by windows.h: a parameter or variable of that name would vanish silently.
#undef near
#undef far

#include <string>
#include <string_view>

namespace SKSE::detail::os::win32
{
	[[nodiscard]] std::wstring Widen(std::string_view text);
	[[nodiscard]] std::string Narrow(std::wstring_view text);
}
