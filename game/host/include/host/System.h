#pragma once
// What the loader asks of the system it runs on: its environment, its own path, fresh
// folders, the user's Documents, and the C library's generator that the plug-in's rolls draw from. One
// implementation per system in src/os/<system>.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace host
{
	// stdout and stderr take bytes as they are: on Windows no line end becomes CR LF, so a
	// report is byte for byte the Linux one. Call before anything is written.
	void WriteStreamsAsIs();

	// A path the environment names; empty when unset. On Windows it is read from the process's
	// own block: the C library's copy misses variables set after start.
	[[nodiscard]] std::filesystem::path EnvironmentPath(const char* name);

	// A standard stream the program was started without (`>&-`) is held by a descriptor open
	// for reading only: no file the program opens takes its place, and writes to it still fail.
	void HoldStandardStreams();

	// This program's file; `argv0` made absolute when the system cannot say.
	[[nodiscard]] std::filesystem::path ProgramPath(const char* argv0);

	// A fresh folder <temporary folder>/<prefix>-XXXXXX.
	[[nodiscard]] std::optional<std::filesystem::path> MakeTempFolder(std::string_view prefix);

	// Removes a folder MakeTempFolder made, with everything in it. On Windows the game leaves it
	// to tarsivel-sim.exe, which makes the game's temporary folders inside one of its own and
	// removes that once the game has ended: a file the plug-in keeps mapped (the address
	// library) cannot be deleted while the game runs.
	void RemoveTempFolder(const std::filesystem::path& folder);

	// From now on the plug-in's Documents folder is `folder`: XDG_DOCUMENTS_DIR of this process
	// on Linux; on Windows the game's answer in the plug-in's import slot for
	// SHGetKnownFolderPath, while the user's own setting stays untouched. False when it cannot
	// be set.
	bool PointDocumentsAt(const std::filesystem::path& folder);

	// The plug-in's file on this system, the default of --plugin beside this program
	// ("Tarsivel.so", "Tarsivel.dll"), and what --documents changes, in the words of --help.
	[[nodiscard]] const char* PluginFileName() noexcept;
	[[nodiscard]] const char* DocumentsHelp() noexcept;

	// Whether the run may use the Documents folder the system names for the user:
	// XDG_DOCUMENTS_DIR on Linux when it is set; never on Windows, where the shell's folder is
	// the user's own and holds the real game's log.
	[[nodiscard]] bool DocumentsFolderNamed();

	// Ends this process at once with `code`, as the game's own termination does.
	[[noreturn]] void ExitNow(int code);

	// Seeds the generator behind the plug-in's std::rand. On Windows the game hands the plug-in
	// the Linux C library's generator in place of msvcrt's, so both games roll the same numbers.
	void SeedPluginRandom(std::uint32_t seed);
}
