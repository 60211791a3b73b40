// tarsivel-sim.exe on Windows: the script extender's loader as players know it, a program that
// starts the game. The kit knows the game by its executable's version resource, so each runtime
// is a build of its own, runtimes/<version>/SkyrimSE.exe beside this program; the loader picks
// the one --runtime names and runs it with the same command line, stdio and exit code.
#include "HostWin32.h"

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "host/ExitCodes.h"
#include "host/System.h"

namespace
{
	namespace fs = std::filesystem;

	constexpr std::wstring_view kDefaultRuntime = L"1.6.1170.0";  // host::Options' default

	// Four dot-separated numbers.
	bool LooksLikeVersion(std::wstring_view text)
	{
		int dots = 0;
		bool digit = false;
		for (const auto c : text) {
			if (c == L'.') {
				if (!digit)
					return false;
				++dots;
				digit = false;
			} else if (c >= L'0' && c <= L'9') {
				digit = true;
			} else {
				return false;
			}
		}
		return dots == 3 && digit;
	}

	void Inheritable(DWORD which)
	{
		const HANDLE handle = ::GetStdHandle(which);
		if (handle && handle != INVALID_HANDLE_VALUE)
			::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
	}
}

int main()
{
	host::WriteStreamsAsIs();
	const auto self = host::win32::ModulePath(nullptr);
	// The last --runtime wins, as the loader's own parser takes it.
	std::wstring runtime{ kDefaultRuntime };
	int argcWide = 0;
	LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &argcWide);
	for (int i = 1; wide && i + 1 < argcWide; ++i)
		if (std::wstring_view{ wide[i] } == L"--runtime")
			runtime = wide[++i];
	if (wide)
		::LocalFree(wide);

	const auto runtimes = self.parent_path() / "runtimes";
	auto folder = runtimes / runtime;
	std::error_code error;
	if (!fs::is_directory(folder, error)) {
		if (LooksLikeVersion(runtime)) {
			std::fprintf(stderr, "tarsivel-sim: no game build for runtime %s; the builds are in %s\n",
				fs::path{ runtime }.string().c_str(), runtimes.string().c_str());
			return host::kExitSetup;
		}
		folder = runtimes / kDefaultRuntime;  // it reports the malformed value in words
	}
	const auto game = folder / "SkyrimSE.exe";

	::SetEnvironmentVariableW(host::win32::kLauncherVariable, self.c_str());
	// The game's temporary folders, removed here once it has ended and nothing maps their files.
	const auto temp = host::MakeTempFolder("tarsivel-sim-game");
	if (temp)
		::SetEnvironmentVariableW(host::win32::kTempVariable, temp->c_str());
	struct RemoveAfterGame
	{
		const std::optional<fs::path>& folder;
		~RemoveAfterGame()
		{
			std::error_code ignored;
			if (folder)
				fs::remove_all(*folder, ignored);
		}
	} removeAfterGame{ temp };
	// The command line as given, its program name too: the game's usage names what the user ran.
	std::wstring line = ::GetCommandLineW();

	Inheritable(STD_INPUT_HANDLE);
	Inheritable(STD_OUTPUT_HANDLE);
	Inheritable(STD_ERROR_HANDLE);
	STARTUPINFOW startup{};
	startup.cb = sizeof(startup);
	startup.dwFlags = STARTF_USESTDHANDLES;
	startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
	startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
	startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
	PROCESS_INFORMATION process{};
	if (!::CreateProcessW(game.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
		std::fprintf(stderr, "tarsivel-sim: cannot start %s (error %lu)\n", game.string().c_str(), ::GetLastError());
		return host::kExitSetup;
	}
	::CloseHandle(process.hThread);
	::WaitForSingleObject(process.hProcess, INFINITE);
	DWORD code = host::kExitSetup;
	::GetExitCodeProcess(process.hProcess, &code);
	::CloseHandle(process.hProcess);
	return static_cast<int>(code);
}
