// Windows services taken from the host process when it exports them, else from the OS.
#include "SKSE/WinAPI.h"

#include <cstdio>

#include "SKSE/detail/OS.h"

namespace SKSE::WinAPI
{
	namespace
	{
		using MessageBoxFunction = int (*)(const char* text, const char* caption);
		using CounterFunction = int (*)(long long* value);
		using DebugOutputFunction = void (*)(const char* text);
		using DebuggerFunction = int (*)();

		struct HostFunctions
		{
			MessageBoxFunction messageBox;
			CounterFunction counter;
			CounterFunction frequency;
			DebugOutputFunction debugOutput;
			DebuggerFunction debugger;
		};

		// The cast is unchecked, so F must match the export's real signature.
		template <class F>
		F Resolve(const char* name) noexcept
		{
			return reinterpret_cast<F>(detail::os::HostSymbol(name));
		}

		// Resolved once: the counter is read on game threads.
		const HostFunctions& Host() noexcept
		{
			static const HostFunctions functions = [] {
				HostFunctions f{ Resolve<MessageBoxFunction>("TarsivelWin32_MessageBoxA"),
					Resolve<CounterFunction>("TarsivelWin32_QueryPerformanceCounter"),
					Resolve<CounterFunction>("TarsivelWin32_QueryPerformanceFrequency"),
					Resolve<DebugOutputFunction>("TarsivelWin32_OutputDebugStringA"),
					Resolve<DebuggerFunction>("TarsivelWin32_IsDebuggerPresent") };
				// The counter and its frequency only make sense as a pair.
				if (!f.counter || !f.frequency)
					f.counter = f.frequency = nullptr;
				return f;
			}();
			return functions;
		}
	}

	std::int64_t QueryPerformanceCounter() noexcept
	{
		if (const auto counter = Host().counter) {
			long long value = 0;
			counter(&value);
			return value;
		}
		// Goes with the fallback frequency of 1'000'000'000: a difference of 2'500'000 is 2.5 ms.
		return detail::os::MonotonicNanoseconds();
	}

	std::int64_t QueryPerformanceFrequency() noexcept
	{
		if (const auto frequency = Host().frequency) {
			long long value = 0;
			frequency(&value);
			return value;
		}
		return 1'000'000'000;
	}

	int ShowMessageBox(const char* text, const char* caption) noexcept
	{
		if (const auto messageBox = Host().messageBox)
			return messageBox(text, caption);
		// Without a host message box the report goes to stderr and returns at once; both strings
		// must be non-null.
		std::fprintf(stderr, "%s: %s\n", caption, text);
		return 1;
	}

	void WriteDebugOutput(const char* text) noexcept
	{
		// Text is dropped silently when it is null or the host has no such export.
		if (const auto debugOutput = Host().debugOutput; debugOutput && text)
			debugOutput(text);
	}

	bool DebuggerPresent() noexcept
	{
		// Without the host's answer, as a process that nothing debugs.
		const auto debugger = Host().debugger;
		return debugger && debugger() != 0;
	}
}
