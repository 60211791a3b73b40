// The Windows services the host process provides to plug-ins, exported with C names.
// Message boxes are recorded (host/MessageBox.h); debug output is kept for the programs that
// drive the game, whose debugger the game says is attached (host/DebugOutput.h).
#include "host/Clock.h"
#include "host/DebugOutput.h"
#include "host/GameExit.h"
#include "host/MessageBox.h"

extern "C"
{
	__attribute__((visibility("default"))) int TarsivelWin32_MessageBoxA(const char* text, const char* caption)
	{
		return host::RecordMessageBox(text, caption);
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

	// The kit's TerminateProcess of the game's own process.
	__attribute__((visibility("default"))) void TarsivelWin32_TerminateProcess(int code)
	{
		host::EndGameProcess(code);
	}

	__attribute__((visibility("default"))) void TarsivelWin32_OutputDebugStringA(const char* text)
	{
		host::CaptureDebugOutput(text);
	}

	__attribute__((visibility("default"))) int TarsivelWin32_IsDebuggerPresent()
	{
		return host::DebuggerAttached() ? 1 : 0;
	}
}
