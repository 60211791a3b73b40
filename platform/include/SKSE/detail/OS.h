#pragma once
// This is the OS abstraction layer of the host services: plain records and free functions.
// One implementation per OS sits in platform/os/<os>/; nothing else includes OS headers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace SKSE::detail::os
{
	// Page protection as a set of bits.
	enum Protection : std::uint32_t
	{
		kNone = 0,
		kRead = 1,
		kWrite = 2,
		kExecute = 4,
		kReadWriteExecute = kRead | kWrite | kExecute,
	};

	[[nodiscard]] std::size_t PageSize() noexcept;

	// An executable read-write block of `size` bytes whose every byte lies within 2 GB of
	// [nearBase, nearBase + nearSize). Null when there is no room.
	// (Not `near`: windows.h defines it away.)
	[[nodiscard]] void* AllocateNear(std::uintptr_t nearBase, std::size_t nearSize, std::size_t size) noexcept;

	// Runs `write` with [address, address + size) made read-write-execute, then restores each
	// page's old protection. False, without calling `write`, when the protection cannot change.
	template <class F>
	bool WithWritable(std::uintptr_t address, std::size_t size, F&& write);

	// The bytes of one mapped region of the process.
	struct Mapping
	{
		std::uintptr_t begin{ 0 };
		std::uintptr_t end{ 0 };
		std::uint32_t protection{ kNone };
	};

	// The mapped image whose name is `name` (a memory file on Linux, a module on Windows):
	// its lowest address and the end of its last region. Nullopt when it is not mapped.
	[[nodiscard]] std::optional<Mapping> FindModule(std::string_view name) noexcept;

	// A regular file mapped read-only, whole; `data` is null for an empty file.
	struct MappedFile
	{
		const std::byte* data{ nullptr };
		std::size_t size{ 0 };
	};

	// Nullopt when `path` is missing, unreadable or not a regular file (a FIFO is never opened).
	[[nodiscard]] std::optional<MappedFile> MapFile(const std::filesystem::path& path) noexcept;
	// Unmaps and empties `file`; an empty record is left alone.
	void UnmapFile(MappedFile& file) noexcept;

	// The game module as the kit sees it: where it is mapped, its image size, its file version
	// (major, minor, build, sub), its executable sections and the name it is known by.
	struct ModuleImage
	{
		struct Section
		{
			std::size_t offset{ 0 };  // from the base
			std::size_t size{ 0 };
		};
		static constexpr std::size_t kMaxCodeSections = 8;

		std::uintptr_t base{ 0 };
		std::size_t size{ 0 };
		std::uint16_t version[4]{};
		std::array<Section, kMaxCodeSections> code{};
		std::size_t codeCount{ 0 };
	};
	// The game module: on Windows the process's own executable image (its PE headers, section
	// table and version resource); on Linux the simulated game's memory file, named by
	// SKSE_RUNTIME or else "SkyrimSE.exe", and its image header. `name` is set to the module's
	// name, or to what was looked for; nullopt when it is not there or has no version.
	[[nodiscard]] std::optional<ModuleImage> FindGameModule(std::string& name);

	// The folder that holds the game's executable, where the store's own files lie beside it. On
	// Linux the simulated game's folder, which is the working directory.
	[[nodiscard]] std::optional<std::filesystem::path> GameExecutableFolder();

	// The user's Documents folder, when it exists.
	[[nodiscard]] std::optional<std::filesystem::path> DocumentsFolder();

	// The file name of the library or program holding this code, e.g. "Tarsivel.so".
	[[nodiscard]] std::string OwnFileName();

	// Environment text, empty when unset.
	[[nodiscard]] std::string Environment(const char* name);

	// A symbol of the host process; null when absent.
	[[nodiscard]] void* HostSymbol(const char* name) noexcept;

	// Ends the process at once with `code`; no destructors, no atexit handlers.
	[[noreturn]] void TerminateProcess(int code) noexcept;

	// Monotonic nanoseconds.
	[[nodiscard]] std::int64_t MonotonicNanoseconds() noexcept;

	// Sets page protection; false on failure.
	[[nodiscard]] bool Protect(std::uintptr_t address, std::size_t size, std::uint32_t protection) noexcept;
	// The protection of every page in the range, or nullopt when some page is unmapped.
	// Writes at most `capacity` regions into `out` and returns how many it wrote.
	[[nodiscard]] std::optional<std::size_t> QueryProtection(std::uintptr_t address, std::size_t size,
		Mapping* out, std::size_t capacity) noexcept;

	template <class F>
	bool WithWritable(std::uintptr_t address, std::size_t size, F&& write)
	{
		if (size == 0)
			return true;
		// Patches span one or two pages; a few regions are plenty and keep this allocation-free.
		Mapping regions[8];
		const auto count = QueryProtection(address, size, regions, std::size(regions));
		if (!count)
			return false;
		if (!Protect(address, size, kReadWriteExecute)) {
			for (std::size_t i = 0; i < *count; ++i)
				(void)Protect(regions[i].begin, regions[i].end - regions[i].begin, regions[i].protection);
			return false;
		}
		write();
		for (std::size_t i = 0; i < *count; ++i)
			(void)Protect(regions[i].begin, regions[i].end - regions[i].begin, regions[i].protection);
		return true;
	}
}
