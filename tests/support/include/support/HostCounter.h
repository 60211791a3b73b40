#pragma once
// The host's performance counter in a test program that plays the host. On Linux the kit finds
// TarsivelWin32_QueryPerformanceCounter and ..Frequency among the program's exported symbols;
// on Windows it calls the system's counter through the program's import slots, which
// ServeCounter points at the test's functions (as the Windows game does for a plug-in).

#ifdef _WIN32
#	define TARSIVEL_HOST_EXPORT
#else
#	define TARSIVEL_HOST_EXPORT __attribute__((visibility("default")))
#endif

namespace support
{
	using CounterFunction = int (*)(long long* value);
	// True when the kit now reads these; on Linux the exported symbols already serve.
	bool ServeCounter(CounterFunction counter, CounterFunction frequency);
}
