#pragma once
// Runs something in a child process inside a sandbox and collects what it left behind:
// exit code, stdout and stderr, the message boxes it showed, and the plug-in's log file.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support
{
	// A fresh folder, removed with everything in it.
	class TempDir
	{
	public:
		TempDir();
		~TempDir();
		TempDir(const TempDir&) = delete;
		TempDir& operator=(const TempDir&) = delete;
		[[nodiscard]] const std::filesystem::path& path() const noexcept { return _path; }

	private:
		std::filesystem::path _path;
	};

	struct MessageBoxRecord
	{
		std::string caption;
		std::string text;
	};

	struct ChildResult
	{
		int exitCode{ -1 };  // -1 when ended by a signal
		int signal{ 0 };
		std::string out;
		std::string err;
		std::vector<MessageBoxRecord> boxes;
		std::optional<std::string> log;  // the plug-in's log file, when one was written

		[[nodiscard]] std::vector<std::string> LogLines() const;
		// Everything, for failure messages.
		[[nodiscard]] std::string Describe() const;
	};

	// The sandbox of one run: <root>/docs is the Documents folder (made unless left out),
	// <root>/game the game folder and working directory.
	struct Sandbox
	{
		TempDir root;
		bool withDocuments{ true };
		// RunSim names the Documents folder (made or not) with --documents; without it the game
		// takes the one the system names, or makes its own.
		bool namesDocuments{ true };
		// The settings file RunSim installs; none: no --ini. The default is the smallest valid one.
		std::optional<std::string> ini{ "[Version]\nMajor=2\n" };
		std::vector<std::pair<std::string, std::string>> environment;  // an empty value unsets (on Linux)
		// Where the child's standard output goes: the file `out` is read from, nowhere (closed,
		// as `>&-`), or a device that is always full (as `>/dev/full`). Linux only.
		enum class Output
		{
			kFile,
			kClosed,
			kFull,
		};
		Output output{ Output::kFile };

		[[nodiscard]] std::filesystem::path Documents() const { return root.path() / "docs"; }
		[[nodiscard]] std::filesystem::path GameDir() const { return root.path() / "game"; }
		[[nodiscard]] std::filesystem::path LogFile() const;
	};

	// Runs a program (argv[0] is its path) in the sandbox.
	[[nodiscard]] ChildResult RunProgram(Sandbox& sandbox, const std::vector<std::string>& argv);

	// tarsivel-sim with the sandbox's game folder and Documents, plus `args`.
	[[nodiscard]] ChildResult RunSim(Sandbox& sandbox, const std::vector<std::string>& args = {});
	[[nodiscard]] ChildResult RunSim(const std::vector<std::string>& args = {});

#ifndef _WIN32
	// `body` in a forked child inside the sandbox; the child exits with 0 when `body` returns.
	// Windows cannot fork: its tests start programs, or use gtest's EXPECT_EXIT.
	[[nodiscard]] ChildResult RunForked(Sandbox& sandbox, const std::function<void()>& body);
	[[nodiscard]] ChildResult RunForked(const std::function<void()>& body);
#endif

	// Changes the working directory for a scope.
	class ScopedCurrentPath
	{
	public:
		explicit ScopedCurrentPath(const std::filesystem::path& path);
		~ScopedCurrentPath();
		ScopedCurrentPath(const ScopedCurrentPath&) = delete;
		ScopedCurrentPath& operator=(const ScopedCurrentPath&) = delete;

	private:
		std::filesystem::path _previous;
	};

	// The plug-in's file name, and that of any library, on this system.
#ifdef _WIN32
	inline constexpr const char* kPluginFile = "Tarsivel.dll";
	inline constexpr const char* kLibrarySuffix = ".dll";
#else
	inline constexpr const char* kPluginFile = "Tarsivel.so";
	inline constexpr const char* kLibrarySuffix = ".so";
#endif

	[[nodiscard]] std::filesystem::path SimPath();
	[[nodiscard]] std::filesystem::path PluginPath();
	[[nodiscard]] std::string ReadFile(const std::filesystem::path& path);
	void WriteFile(const std::filesystem::path& path, std::string_view bytes);
}
