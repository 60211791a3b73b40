// The test program's import slots of the system's counter, pointed at the test's own.
#ifndef NOMINMAX
#	define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "support/HostCounter.h"

namespace support
{
	namespace
	{
		// Counts the slots written.
		int Replace(std::string_view name, const void* function)
		{
			// A null name means the executable itself, so only its own import table changes and
			// the DLLs in the process keep the system's functions.
			const auto base = reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
			const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
			const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
			const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
			int written = 0;
			// The table has no count: an entry with a zero Name ends it. A zero directory address
			// means there are no imports at all.
			for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
				 directory.VirtualAddress && entry->Name; ++entry) {
				// The loader overwrites the FirstThunk array with addresses, so names can be read
				// only from the original one.
				if (!entry->OriginalFirstThunk)
					continue;
				const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + entry->OriginalFirstThunk);
				auto* slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + entry->FirstThunk);
				// Both arrays run in step: the name at one index belongs to the slot at the same
				// index.
				for (; names->u1.AddressOfData; ++names, ++slots) {
					// An import by ordinal holds a number where the others hold the address of a
					// name.
					if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal))
						continue;
					const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
					if (name != reinterpret_cast<const char*>(byName->Name))
						continue;
					DWORD old = 0;
					// The slots may lie in read-only pages, so each is opened for the write and
					// then given its old protection back.
					if (::VirtualProtect(&slots->u1.Function, sizeof(ULONGLONG), PAGE_READWRITE, &old)) {
						slots->u1.Function = reinterpret_cast<ULONGLONG>(function);
						::VirtualProtect(&slots->u1.Function, sizeof(ULONGLONG), old, &old);
						++written;
					}
				}
			}
			return written;
		}
	}

	bool ServeCounter(CounterFunction counter, CounterFunction frequency)
	{
		const int a = Replace("QueryPerformanceCounter", reinterpret_cast<const void*>(counter));
		const int b = Replace("QueryPerformanceFrequency", reinterpret_cast<const void*>(frequency));
		// Both must have been imported and replaced; on false, one of them may already be
		// diverted.
		return a > 0 && b > 0;
	}
}
