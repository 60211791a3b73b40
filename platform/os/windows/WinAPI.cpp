// The Windows services of the kit, straight from the system.
#include "Win32.h"

#include "SKSE/WinAPI.h"

namespace SKSE::WinAPI
{
	// Raw ticks, which become time only through QueryPerformanceFrequency: at 10,000,000 ticks per
	// second, a difference of 25,000 is 2.5 ms.
	std::int64_t QueryPerformanceCounter() noexcept
	{
		LARGE_INTEGER count{};
		::QueryPerformanceCounter(&count);
		return count.QuadPart;
	}

	std::int64_t QueryPerformanceFrequency() noexcept
	{
		LARGE_INTEGER frequency{};
		::QueryPerformanceFrequency(&frequency);
		return frequency.QuadPart;
	}

	int ShowMessageBox(const char* text, const char* caption) noexcept
	{
		// Blocks the calling thread until the box is dismissed; gives IDOK, or 0 when it could not
		// be shown.
		return ::MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
	}

	void WriteDebugOutput(const char* text) noexcept
	{
		// Null text is dropped silently.
		if (text)
			::OutputDebugStringA(text);
	}

	bool DebuggerPresent() noexcept
	{
		return ::IsDebuggerPresent() != FALSE;
	}
}
