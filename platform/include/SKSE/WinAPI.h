#pragma once
// The few Windows services the plug-in uses, provided by the host process.

#include <cstdint>

namespace SKSE::WinAPI
{
	[[nodiscard]] std::int64_t QueryPerformanceCounter() noexcept;
	[[nodiscard]] std::int64_t QueryPerformanceFrequency() noexcept;
	// Not MessageBox and OutputDebugString: windows.h takes those names as macros.
	int ShowMessageBox(const char* text, const char* caption) noexcept;
	// A line for an attached debugger; nothing happens when none listens.
	void WriteDebugOutput(const char* text) noexcept;
	// Whether a debugger is attached to the process.
	[[nodiscard]] bool DebuggerPresent() noexcept;
}
