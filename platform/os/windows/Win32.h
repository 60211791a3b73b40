#pragma once
// windows.h for the Windows OS layer and the loader's Windows files, with the macros that would
// rename our code taken back out; the UTF-8 / UTF-16 conversions the wide Win32 calls need, and a
// module's file.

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

#include <filesystem>
#include <string>
#include <string_view>

namespace SKSE::detail::os::win32
{
	[[nodiscard]] std::wstring Widen(std::string_view text);
	[[nodiscard]] std::string Narrow(std::wstring_view text);

	// A module's file, or the program's with a null module; empty when Windows cannot say.
	// Inline, so that a program needs nothing of the kit's library for it.
	[[nodiscard]] inline std::filesystem::path ModulePath(HMODULE module)
	{
		std::wstring path(MAX_PATH, L'\0');
		for (;;) {
			const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
			if (length == 0)
				return {};
			if (length < path.size()) {
				path.resize(length);
				return path;
			}
			path.resize(path.size() * 2);  // cut short: try a longer buffer
		}
	}
}
