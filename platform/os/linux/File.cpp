// Linux file mapping: read-only views of whole files, such as the address library.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SKSE/detail/OS.h"

namespace SKSE::detail::os
{
	std::optional<MappedFile> MapFile(const std::filesystem::path& path) noexcept
	{
		// Look before opening: opening a FIFO for reading would wait for a writer.
		struct stat info{};
		if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
			return std::nullopt;
		const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
		if (fd < 0)
			return std::nullopt;
		// The file may have changed between the look and the open.
		if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
			::close(fd);
			return std::nullopt;
		}
		MappedFile file;
		file.size = static_cast<std::size_t>(info.st_size);
		if (file.size > 0) {
			void* view = ::mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE, fd, 0);
			if (view == MAP_FAILED) {
				::close(fd);
				return std::nullopt;
			}
			file.data = static_cast<const std::byte*>(view);
		}
		::close(fd);
		return file;
	}

	void UnmapFile(MappedFile& file) noexcept
	{
		if (file.data)
			::munmap(const_cast<std::byte*>(file.data), file.size);
		file = {};
	}
}
