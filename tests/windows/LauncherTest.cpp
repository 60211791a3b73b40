// tarsivel-sim.exe as the Windows loader: it starts the game build of the runtime asked for, and
// says so when no build of a runtime exists; and it leaves the user's Documents folder as it
// was, even when it is killed.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#	define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Child.h"

namespace
{
	bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

	// Every value of the two keys that name the user's Documents folder, with its type and bytes.
	using RegistryValues = std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>>;
	RegistryValues ShellFolders()
	{
		RegistryValues values;
		for (const wchar_t* key : { L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
				 L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders" }) {
			HKEY opened = nullptr;
			if (::RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
				continue;
			for (DWORD i = 0;; ++i) {
				wchar_t name[512];
				DWORD nameLength = 512;
				DWORD type = 0;
				DWORD size = 0;
				if (::RegEnumValueW(opened, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
					break;
				std::vector<BYTE> data(size);
				nameLength = 512;
				if (::RegEnumValueW(opened, i, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
					break;
				data.resize(size);
				values[std::wstring{ key } + L"\\" + name] = { type, std::move(data) };
			}
			::RegCloseKey(opened);
		}
		return values;
	}

	// A program started in a job of its own, so that the game it starts dies with it.
	class KilledProgram
	{
	public:
		explicit KilledProgram(const std::vector<std::string>& argv)
		{
			std::wstring line;
			for (const auto& argument : argv)
				line += L"\"" + std::filesystem::path{ argument }.wstring() + L"\" ";
			_job = ::CreateJobObjectW(nullptr, nullptr);
			STARTUPINFOW startup{};
			startup.cb = sizeof(startup);
			if (!_job || !::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
							&startup, &_process) ||
				!::AssignProcessToJobObject(_job, _process.hProcess) || ::ResumeThread(_process.hThread) == static_cast<DWORD>(-1))
				ADD_FAILURE() << "cannot start " << argv.front() << " (error " << ::GetLastError() << ")";
		}
		~KilledProgram()
		{
			Kill();
			::CloseHandle(_process.hThread);
			::CloseHandle(_process.hProcess);
			::CloseHandle(_job);
		}
		KilledProgram(const KilledProgram&) = delete;
		KilledProgram& operator=(const KilledProgram&) = delete;

		[[nodiscard]] bool Running() const { return ::WaitForSingleObject(_process.hProcess, 0) == WAIT_TIMEOUT; }
		void Kill()
		{
			if (_job && ::TerminateJobObject(_job, 9))
				::WaitForSingleObject(_process.hProcess, 10000);
		}

	private:
		HANDLE _job{ nullptr };
		PROCESS_INFORMATION _process{};
	};

	// The plug-in's game is the process's own image: SKSE_RUNTIME, which names the module on
	// Linux, is not read by the DLL, so a name of no module changes nothing.
	TEST(Launcher, TheDllFindsTheGameWhateverSkseRuntimeNames)
	{
		for (const char* runtime : { "1.5.97.0", "1.7.99.0" }) {
			SCOPED_TRACE(runtime);
			support::Sandbox sandbox;
			sandbox.environment.emplace_back("SKSE_RUNTIME", "OtherGame.exe");
			const auto result = support::RunSim(sandbox, { "--runtime", runtime });
			EXPECT_EQ(result.exitCode, 0) << result.Describe();
			EXPECT_TRUE(Contains(result.out, "[host] load: true")) << result.Describe();
			EXPECT_TRUE(result.log && Contains(*result.log, "Tarsivel loaded.")) << result.Describe();
			EXPECT_TRUE(result.boxes.empty()) << result.Describe();
		}
	}

	TEST(Launcher, ARuntimeWithoutABuildIsNamedAndNothingRuns)
	{
		const struct
		{
			std::vector<std::string> args;
			int exitCode;
			const char* text;  // on stderr
		} cases[] = {
			{ { "--runtime", "1.2.3.4" }, 3, "no game build for runtime 1.2.3.4" },
			{ { "run", "--runtime", "1.7.1.0" }, 3, "no game build for runtime 1.7.1.0" },
			// Not a version at all: the game's own parser says so.
			{ { "--runtime", "1.5" }, 2, "bad runtime version: 1.5" },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(::testing::PrintToString(c.args));
			support::Sandbox sandbox;
			const auto result = support::RunSim(sandbox, c.args);
			EXPECT_EQ(result.exitCode, c.exitCode) << result.Describe();
			EXPECT_TRUE(Contains(result.err, c.text)) << result.Describe();
			EXPECT_FALSE(Contains(result.out, "[host] game")) << result.Describe();
		}
	}

	// The game hands the plug-in its Documents folder itself: the registry's keys are the same
	// while it runs, and after it was killed in the middle of a run.
	TEST(Launcher, NeverTouchesTheUsersDocumentsFolderEvenWhenKilled)
	{
		const auto before = ShellFolders();
		ASSERT_FALSE(before.empty()) << "the prefix names no Documents folder";
		support::Sandbox sandbox;
		std::filesystem::create_directories(sandbox.Documents());
		KilledProgram sim{ { support::SimPath().string(), "draw", "--arrows", "10000", "-o",
			(sandbox.root.path() / "skeleton.svg").string(), "--plugin", support::PluginPath().string(), "--game-dir",
			sandbox.GameDir().string(), "--documents", sandbox.Documents().string() } };
		// The log appears once the plug-in has asked for its Documents folder; the picture's
		// arrows take seconds more.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (!std::filesystem::exists(sandbox.LogFile()) && sim.Running() && std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		ASSERT_TRUE(std::filesystem::exists(sandbox.LogFile())) << "the plug-in wrote no log in the Documents folder given";
		ASSERT_TRUE(sim.Running()) << "the run ended before it could be killed";
		EXPECT_EQ(ShellFolders(), before) << "while the game runs";
		sim.Kill();
		EXPECT_FALSE(sim.Running());
		EXPECT_EQ(ShellFolders(), before) << "after the run was killed";
	}
}
