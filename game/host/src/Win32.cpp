// The Windows services the host process provides to plug-ins, exported with C names.
// Message boxes are printed and, for tests, appended to $TARSIVEL_MESSAGEBOX_LOG; debug output
// is kept for the programs that drive the game (host/DebugOutput.h).
#include <cstdio>
#include <cstdlib>

#include "host/Clock.h"
#include "host/DebugOutput.h"

extern "C"
{
	__attribute__((visibility("default"))) int TarsivelWin32_MessageBoxA(const char* text, const char* caption)
	{
		text = text ? text : "";
		caption = caption ? caption : "";
		std::fprintf(stderr, "[message box] %s: %s\n", caption, text);
		std::fflush(stderr);
		if (const char* path = std::getenv("TARSIVEL_MESSAGEBOX_LOG"); path && *path) {
			if (std::FILE* file = std::fopen(path, "a")) {
				std::fprintf(file, "%s: %s\n", caption, text);
				std::fclose(file);
			}
		}
		return 1;  // IDOK
	}

	__attribute__((visibility("default"))) int TarsivelWin32_QueryPerformanceCounter(long long* count)
	{
		if (!count)
			return 0;
		*count = host::Counter();
		return 1;
	}

	__attribute__((visibility("default"))) int TarsivelWin32_QueryPerformanceFrequency(long long* frequency)
	{
		if (!frequency)
			return 0;
		*frequency = host::CounterFrequency();
		return 1;
	}

	__attribute__((visibility("default"))) void TarsivelWin32_OutputDebugStringA(const char* text)
	{
		host::CaptureDebugOutput(text);
	}
}
