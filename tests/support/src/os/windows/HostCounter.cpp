// The test program's import slots of the system's counter, pointed at the test's own, as the
// game points a plug-in's (game/host/src/os/windows/ImportSlots.h).
#include "ImportSlots.h"

#include "support/HostCounter.h"

namespace support
{
	bool ServeCounter(CounterFunction counter, CounterFunction frequency)
	{
		const HMODULE program = ::GetModuleHandleW(nullptr);
		const host::win32::ImportReplacement counters[] = { { "QueryPerformanceCounter", reinterpret_cast<const void*>(counter) } };
		const host::win32::ImportReplacement frequencies[] = { { "QueryPerformanceFrequency",
			reinterpret_cast<const void*>(frequency) } };
		return host::win32::ReplaceImports(program, counters) > 0 && host::win32::ReplaceImports(program, frequencies) > 0;
	}
}
