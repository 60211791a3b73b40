// The game's services written into a plug-in's import slots. The plug-in calls the system
// through its import address table; the game rewrites the slots of the few functions it
// simulates, so the DLL itself is the one players install, unchanged.
#include "ImportSlots.h"

#include <shlobj.h>
#include <knownfolders.h>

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
			// Held for a whole draw and a whole reseed, so threads calling rand and srand at once
			// cannot interleave on the state.
			std::mutex mutex;
			LinuxRandom random;
		};

		Generator& PluginGenerator()
		{
			// Built on first use and shared by the process, so every plug-in connected here draws
			// from the same sequence.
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

		BOOL WINAPI GameIsDebuggerPresent()
		{
			return DebuggerAttached() ? TRUE : FALSE;
		}

		// The window handle and style flags are ignored; the plug-in gets whatever
		// RecordMessageBox returns as the button pressed.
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

		// Shares SeedPluginRandom with the host, so the latest seed from either side decides what
		// GameRand returns next.
		void __cdecl GameSrand(unsigned seed)
		{
			SeedPluginRandom(seed);
		}

		// The Documents folder the game was pointed at, in place of the user's; every other
		// folder, and Documents when the game was given none, as the system has them.
		HRESULT WINAPI GameSHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path)
		{
			if (path && ::IsEqualGUID(id, FOLDERID_Documents))
				if (const auto folder = win32::PointedDocuments())
					return win32::AnswerKnownFolder(*folder, path);
			return ::SHGetKnownFolderPath(id, flags, token, path);
		}

		const win32::ImportReplacement kReplacements[] = {
			{ "QueryPerformanceCounter", reinterpret_cast<const void*>(&GameQueryPerformanceCounter) },
			{ "QueryPerformanceFrequency", reinterpret_cast<const void*>(&GameQueryPerformanceFrequency) },
			{ "OutputDebugStringA", reinterpret_cast<const void*>(&GameOutputDebugStringA) },
			{ "IsDebuggerPresent", reinterpret_cast<const void*>(&GameIsDebuggerPresent) },
			{ "MessageBoxA", reinterpret_cast<const void*>(&GameMessageBoxA) },
			{ "TerminateProcess", reinterpret_cast<const void*>(&GameTerminateProcess) },
			{ "rand", reinterpret_cast<const void*>(&GameRand) },
			{ "srand", reinterpret_cast<const void*>(&GameSrand) },
			{ "SHGetKnownFolderPath", reinterpret_cast<const void*>(&GameSHGetKnownFolderPath) },
		};
	}

	void SeedPluginRandom(std::uint32_t seed)
	{
		auto& generator = PluginGenerator();
		std::lock_guard lock{ generator.mutex };
		generator.random.Seed(seed);
	}

	void win32::ConnectImports(HMODULE library)
	{
		(void)ReplaceImports(library, kReplacements);
	}
}
