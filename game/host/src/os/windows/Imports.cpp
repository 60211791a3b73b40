// The game's services written into a plug-in's import slots. The plug-in calls the system
// through its import address table; the game rewrites the slots of the few functions it
// simulates, so the DLL itself is the one players install, unchanged.
#include "Win32.h"

#include <cstring>
#include <mutex>
#include <string_view>

#include "host/Clock.h"
#include "host/DebugOutput.h"
#include "host/GameExit.h"
#include "host/LinuxRandom.h"
#include "host/MessageBox.h"
#include "host/System.h"

namespace host
{
	namespace
	{
		struct Generator
		{
			std::mutex mutex;
			LinuxRandom random;
		};

		Generator& PluginGenerator()
		{
			static Generator generator;
			return generator;
		}

		BOOL WINAPI GameQueryPerformanceCounter(LARGE_INTEGER* count)
		{
			if (!count)
				return FALSE;
			count->QuadPart = Counter();
			return TRUE;
		}

		BOOL WINAPI GameQueryPerformanceFrequency(LARGE_INTEGER* frequency)
		{
			if (!frequency)
				return FALSE;
			frequency->QuadPart = CounterFrequency();
			return TRUE;
		}

		void WINAPI GameOutputDebugStringA(LPCSTR text)
		{
			CaptureDebugOutput(text);
		}

		int WINAPI GameMessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT)
		{
			return RecordMessageBox(text, caption);
		}

		// The game's own end goes through the loader, which tells the fatal report's cause.
		BOOL WINAPI GameTerminateProcess(HANDLE process, UINT code)
		{
			if (process == ::GetCurrentProcess() || ::GetProcessId(process) == ::GetCurrentProcessId())
				EndGameProcess(static_cast<int>(code));
			return ::TerminateProcess(process, code);
		}

		int __cdecl GameRand()
		{
			auto& generator = PluginGenerator();
			std::lock_guard lock{ generator.mutex };
			return generator.random.Next();
		}

		void __cdecl GameSrand(unsigned seed)
		{
			SeedPluginRandom(seed);
		}

		struct Replacement
		{
			std::string_view name;
			const void* function;
		};

		const Replacement kReplacements[] = {
			{ "QueryPerformanceCounter", reinterpret_cast<const void*>(&GameQueryPerformanceCounter) },
			{ "QueryPerformanceFrequency", reinterpret_cast<const void*>(&GameQueryPerformanceFrequency) },
			{ "OutputDebugStringA", reinterpret_cast<const void*>(&GameOutputDebugStringA) },
			{ "MessageBoxA", reinterpret_cast<const void*>(&GameMessageBoxA) },
			{ "TerminateProcess", reinterpret_cast<const void*>(&GameTerminateProcess) },
			{ "rand", reinterpret_cast<const void*>(&GameRand) },
			{ "srand", reinterpret_cast<const void*>(&GameSrand) },
		};

		const void* ReplacementFor(std::string_view name)
		{
			for (const auto& replacement : kReplacements)
				if (replacement.name == name)
					return replacement.function;
			return nullptr;
		}

		void WriteSlot(ULONGLONG* slot, const void* function)
		{
			DWORD old = 0;
			if (!::VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &old))
				return;
			*slot = reinterpret_cast<ULONGLONG>(function);
			::VirtualProtect(slot, sizeof(*slot), old, &old);
		}
	}

	void SeedPluginRandom(std::uint32_t seed)
	{
		auto& generator = PluginGenerator();
		std::lock_guard lock{ generator.mutex };
		generator.random.Seed(seed);
	}

	void win32::ConnectImports(HMODULE library)
	{
		const auto base = reinterpret_cast<std::uintptr_t>(library);
		const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
		const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
		const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
		if (directory.VirtualAddress == 0)
			return;
		// By name, whichever DLL exports it: the C library is msvcrt or ucrt by toolchain.
		for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); entry->Name;
			 ++entry) {
			if (!entry->OriginalFirstThunk)
				continue;  // no names to go by
			const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + entry->OriginalFirstThunk);
			auto* slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + entry->FirstThunk);
			for (; names->u1.AddressOfData; ++names, ++slots) {
				if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal))
					continue;
				const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
				if (const void* function = ReplacementFor(reinterpret_cast<const char*>(byName->Name)))
					WriteSlot(&slots->u1.Function, function);
			}
		}
	}
}
