// The loader's system services on Linux.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <string>
#include <system_error>

#include "host/System.h"

namespace host
{
	namespace fs = std::filesystem;

	void WriteStreamsAsIs()
	{
		// Linux writes bytes as they are.
	}

	fs::path EnvironmentPath(const char* name)
	{
		const char* value = std::getenv(name);
		return value ? fs::path{ value } : fs::path{};
	}

	void HoldStandardStreams()
	{
		// A closed standard descriptor would be handed to the next file opened, and text meant for
		// stderr could land in that file. Counting upward fills each gap in turn: with 0 open and
		// 1 closed, open returns 1.
		for (int fd = 0; fd <= 2; ++fd)
			if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
				(void)::open("/dev/null", O_RDONLY);  // the lowest free descriptor: this one
	}

	fs::path ProgramPath(const char* argv0)
	{
		std::error_code error;
		auto self = fs::read_symlink("/proc/self/exe", error);
		if (error)
			self = fs::absolute(argv0 ? argv0 : "tarsivel-sim", error);
		return self;
	}

	std::optional<fs::path> MakeTempFolder(std::string_view prefix)
	{
		std::error_code error;
		// mkdtemp replaces the six X's in place, so `pattern` holds the finished folder's path
		// afterwards.
		auto pattern = (fs::temp_directory_path(error) / (std::string{ prefix } + "-XXXXXX")).string();
		if (!::mkdtemp(pattern.data()))
			return std::nullopt;
		return fs::path{ pattern };
	}

	void RemoveTempFolder(const fs::path& folder)
	{
		std::error_code error;
		fs::remove_all(folder, error);
	}

	bool PointDocumentsAt(const fs::path& folder)
	{
		std::error_code error;
		// Absolute, because Run changes the working folder before the plug-in loads; the 1
		// replaces a value already set.
		return ::setenv("XDG_DOCUMENTS_DIR", fs::absolute(folder, error).c_str(), 1) == 0;
	}

	const char* PluginFileName() noexcept
	{
		return "Tarsivel.so";
	}

	const char* DocumentsHelp() noexcept
	{
		return "the user's Documents folder (sets XDG_DOCUMENTS_DIR)";
	}

	bool DocumentsFolderNamed()
	{
		const char* named = std::getenv("XDG_DOCUMENTS_DIR");
		// A variable set to nothing counts as not named.
		return named && *named;
	}

	// Skips exit handlers and leaves stdio buffers unwritten, so callers flush first what must be
	// seen.
	void ExitNow(int code)
	{
		::_exit(code);
	}

	void SeedPluginRandom(std::uint32_t seed)
	{
		// The plug-in shares this process's C library.
		std::srand(seed);
	}
}
