#pragma once
// The loader's Win32 services that its Windows files share.

#include <filesystem>
#include <optional>
#include <string>

// The kit's windows.h wrapper (platform/os/windows), which also gives a module's file.
#include "Win32.h"

namespace host::win32
{
	using SKSE::detail::os::win32::ModulePath;

	// What tarsivel-sim.exe tells the game it starts: its own path, and the folder the game
	// makes its temporary folders in (removed by tarsivel-sim.exe after the game).
	inline constexpr const wchar_t* kLauncherVariable = L"TARSIVEL_SIM";
	inline constexpr const wchar_t* kTempVariable = L"TARSIVEL_SIM_TEMP";
	// An environment variable as a path; empty when unset.
	[[nodiscard]] std::filesystem::path EnvironmentPath(const wchar_t* name);

	// The game's services in place of the system's in a plug-in just loaded, before any of its
	// entry points runs: its import slots for the performance counter and its frequency, debug
	// output and the debugger's presence, the message box, the C library's rand and srand and
	// the known folders are pointed at the game's own (the simulated clock, the captured
	// debugger lines and the game's answer, the recorded message box, the Linux generator, the
	// Documents folder of PointDocumentsAt). The Linux game hands
	// over the same services by its exported symbols and the environment.
	void ConnectImports(HMODULE library);

	// The folder PointDocumentsAt named; none when the plug-in sees the user's own.
	[[nodiscard]] std::optional<std::filesystem::path> PointedDocuments();
}
