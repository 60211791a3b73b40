// The loader's system services on Windows.
#include "HostWin32.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "host/System.h"

namespace host
{
	namespace fs = std::filesystem;

	fs::path win32::EnvironmentPath(const wchar_t* name)
	{
		std::wstring value(32768, L'\0');
		const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
		value.resize(length < value.size() ? length : 0);
		return value;
	}

	fs::path EnvironmentPath(const char* name)
	{
		// Variable names are ASCII.
		const std::string_view narrow{ name };
		return win32::EnvironmentPath(std::wstring(narrow.begin(), narrow.end()).c_str());
	}

	void WriteStreamsAsIs()
	{
		(void)::_setmode(::_fileno(stdout), _O_BINARY);
		(void)::_setmode(::_fileno(stderr), _O_BINARY);
	}

	void HoldStandardStreams()
	{
		// A closed standard handle is no descriptor a file could take over.
	}

	fs::path ProgramPath(const char* argv0)
	{
		// The program the user ran: tarsivel-sim.exe starts the runtime's game and names itself
		// in TARSIVEL_SIM, so defaults beside it (Tarsivel.dll) are found from the game too.
		if (auto launcher = win32::EnvironmentPath(win32::kLauncherVariable); !launcher.empty())
			return launcher;
		auto self = win32::ModulePath(nullptr);
		std::error_code error;
		return self.empty() ? fs::absolute(argv0 ? argv0 : "tarsivel-sim.exe", error) : self;
	}

	std::optional<fs::path> MakeTempFolder(std::string_view prefix)
	{
		// Inside tarsivel-sim.exe's own folder for the game, when it started the game.
		std::error_code error;
		auto base = win32::EnvironmentPath(win32::kTempVariable);
		if (base.empty())
			base = fs::temp_directory_path(error);
		if (error)
			return std::nullopt;
		// Unique by process and tick; a name taken already is skipped.
		const auto stem = std::string{ prefix } + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
		                  std::to_string(::GetTickCount64());
		for (unsigned attempt = 0; attempt < 1000; ++attempt) {
			const auto candidate = base / (stem + "-" + std::to_string(attempt));
			if (::CreateDirectoryW(candidate.c_str(), nullptr))
				return candidate;
			if (::GetLastError() != ERROR_ALREADY_EXISTS)
				return std::nullopt;
		}
		return std::nullopt;
	}

	void RemoveTempFolder(const fs::path&)
	{
		// tarsivel-sim.exe removes it once the game has ended; run alone, the game leaves it.
	}

	const char* PluginFileName() noexcept
	{
		return "Tarsivel.dll";
	}

	const char* DocumentsHelp() noexcept
	{
		return "the Documents folder the game gives the plug-in, where its log goes\n"
		       "                      (default: one in the game folder; yours is never written)";
	}

	namespace
	{
		struct Documents
		{
			std::mutex mutex;
			std::optional<fs::path> folder;
		};

		Documents& Pointed()
		{
			static Documents documents;
			return documents;
		}
	}

	bool PointDocumentsAt(const fs::path& folder)
	{
		// Kept in this process and handed to the plug-in alone (Imports.cpp): the user's own
		// setting, in the registry, is never touched.
		std::error_code error;
		auto absolute = fs::absolute(folder, error);
		if (error)
			return false;
		auto& documents = Pointed();
		std::lock_guard lock{ documents.mutex };
		documents.folder = std::move(absolute);
		return true;
	}

	std::optional<fs::path> win32::PointedDocuments()
	{
		auto& documents = Pointed();
		std::lock_guard lock{ documents.mutex };
		return documents.folder;
	}

	bool DocumentsFolderNamed()
	{
		// The shell always names one, but it is the user's: the real game's log is there, and a
		// simulated run must not write over it. Without --documents the game folder has its own.
		return false;
	}

	void ExitNow(int code)
	{
		::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
		::ExitProcess(static_cast<UINT>(code));  // not reached
	}
}
