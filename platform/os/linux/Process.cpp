// Linux process services: the module mapping, the Documents folder, host symbols, termination.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "Maps.h"
#include "SKSE/detail/OS.h"

namespace SKSE::detail::os
{
	// Answers questions about the running process from its memory regions, environment, dynamic
	// linker and clock. The functions keep no state between calls, so they can run in any order;
	// DocumentsFolder builds on Environment. A lookup that finds nothing returns an empty
	// optional, an empty string or null.
	std::optional<Mapping> FindModule(std::string_view name) noexcept
	{
		// The game maps its image from a memory file: "/memfd:<name> (deleted)".
		constexpr std::string_view kPrefix = "/memfd:";
		constexpr std::string_view kDeleted = " (deleted)";
		const auto matches = [&](std::string_view path) {
			if (!path.starts_with(kPrefix))
				return false;
			path.remove_prefix(kPrefix.size());
			if (path.ends_with(kDeleted))
				path.remove_suffix(kDeleted.size());
			return path == name;
		};

		std::optional<Mapping> found;
		std::uint64_t inode = 0;
		linux_maps::ForEachRegion([&](const linux_maps::Region& region) {
			if (!found) {
				// Only a region mapping the file's first byte can start the image, so its begin is
				// the module's base. The protection recorded stays that of this first region, even
				// as the end grows.
				if (region.offset == 0 && matches(region.path)) {
					found = Mapping{ region.begin, region.end, region.protection };
					inode = region.inode;
				}
				return true;
			}
			// The image's later regions follow without a gap and share the memory file.
			if (region.begin == found->end && region.inode == inode && matches(region.path)) {
				found->end = region.end;
				return true;
			}
			return false;
		});
		return found;
	}

	std::optional<std::filesystem::path> DocumentsFolder()
	{
		std::filesystem::path folder;
		// Environment returns an empty string for an unset variable too, so an empty
		// XDG_DOCUMENTS_DIR also falls through to HOME.
		if (const auto xdg = Environment("XDG_DOCUMENTS_DIR"); !xdg.empty())
			folder = xdg;
		else if (const auto home = Environment("HOME"); !home.empty())
			folder = std::filesystem::path{ home } / "Documents";
		else
			return std::nullopt;
		std::error_code error;
		// With an error code the check does not throw; a failed query counts as no folder.
		if (!std::filesystem::is_directory(folder, error))
			return std::nullopt;
		return folder;
	}

	std::string OwnFileName()
	{
		Dl_info info{};
		// Looking up this function's own address finds the binary this code was linked into, not
		// the host program.
		if (::dladdr(reinterpret_cast<const void*>(&OwnFileName), &info) == 0 || !info.dli_fname)
			return {};
		return std::filesystem::path{ info.dli_fname }.filename().string();
	}

	std::string Environment(const char* name)
	{
		const char* value = std::getenv(name);
		return value ? value : "";
	}

	void* HostSymbol(const char* name) noexcept
	{
		return ::dlsym(RTLD_DEFAULT, name);
	}

	void TerminateProcess(int code) noexcept
	{
		// The game's process ends the game, as Windows' TerminateProcess, when the host offers it.
		using EndFunction = void (*)(int code);
		if (const auto end = reinterpret_cast<EndFunction>(HostSymbol("TarsivelWin32_TerminateProcess")))
			end(code);
		::_exit(code);
	}

	std::int64_t MonotonicNanoseconds() noexcept
	{
		timespec now{};
		::clock_gettime(CLOCK_MONOTONIC, &now);
		// Widened before multiplying; 2 s and 5 ns give 2,000,000,005.
		return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
	}
}
