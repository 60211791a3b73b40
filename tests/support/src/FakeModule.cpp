// Fabricated game images and memory with chosen protections, for the host-service tests.
#include "support/FakeModule.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "sim/ImageHeader.h"
#include "support/Child.h"

namespace support
{
	FakeModule::FakeModule(std::string name, REL::GameVersion version, std::size_t size) :
		_size(size)
	{
		// The name given here is what /proc/self/maps shows for the mapping, as "/memfd:" followed
		// by the name. A new memory file is empty, so ftruncate must give it its size before the
		// image can be touched.
		const int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
		if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0)
			throw std::runtime_error("memfd_create failed");
		// The mapping keeps the memory file alive, so the descriptor can be closed straight away.
		void* image = ::mmap(nullptr, size, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_SHARED, fd, 0);
		::close(fd);
		if (image == MAP_FAILED)
			throw std::runtime_error("mmap failed");
		_base = reinterpret_cast<std::uintptr_t>(image);

		// Everything after the first page counts as code.
		const auto page = static_cast<std::uint32_t>(::sysconf(_SC_PAGESIZE));
		// With the default size of 1048576 and 4096-byte pages, code starts at 4096 and is 1044480
		// bytes long. `size` must be larger than one page, since the subtraction is unsigned and
		// would wrap.
		const auto header = sim::ImageHeader(version, static_cast<std::uint32_t>(size), page, static_cast<std::uint32_t>(size) - page);
		// Bytes past the header stay zero, as ftruncate left them.
		std::memcpy(image, header.data(), header.size());
		::setenv("SKSE_RUNTIME", name.c_str(), 1);
	}

	FakeModule::~FakeModule()
	{
		::munmap(reinterpret_cast<void*>(_base), _size);
	}

	ReadOnlyFilePage::ReadOnlyFilePage(const std::filesystem::path& folder, unsigned char fill) :
		_size(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)))
	{
		const auto path = folder / "readonly-page.bin";
		WriteFile(path, std::string(_size, static_cast<char>(fill)));
		// The read-only descriptor together with MAP_SHARED is what makes the kernel refuse a
		// later mprotect to writable. A private mapping of the same file would allow it through
		// copy-on-write.
		const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
		if (fd < 0)
			throw std::runtime_error("open failed");
		void* page = ::mmap(nullptr, _size, PROT_READ, MAP_SHARED, fd, 0);
		::close(fd);
		if (page == MAP_FAILED)
			throw std::runtime_error("mmap failed");
		_address = reinterpret_cast<std::uintptr_t>(page);
	}

	ReadOnlyFilePage::~ReadOnlyFilePage()
	{
		::munmap(reinterpret_cast<void*>(_address), _size);
	}

	Pages::Pages(std::size_t size, bool readable, bool writable, bool executable, std::uintptr_t hint) :
		_size(size)
	{
		const int protection = (readable ? PROT_READ : 0) | (writable ? PROT_WRITE : 0) | (executable ? PROT_EXEC : 0);
		// Without MAP_FIXED the hint is only a wish: the kernel may place the pages elsewhere, so
		// callers must use address(). The pages start out writable whatever was asked, so that
		// they can be filled.
		void* pages = ::mmap(reinterpret_cast<void*>(hint), size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		if (pages == MAP_FAILED)
			throw std::runtime_error("mmap failed");
		// Filling has to come before mprotect, because the requested protection may not allow
		// writing.
		std::memset(pages, 0xCC, size);
		if (::mprotect(pages, size, protection) != 0)
			throw std::runtime_error("mprotect failed");
		_address = reinterpret_cast<std::uintptr_t>(pages);
	}

	Pages::~Pages()
	{
		::munmap(reinterpret_cast<void*>(_address), _size);
	}

	// Replaces the whole protection instead of adding to it; three false flags leave the pages
	// inaccessible. `address` must lie on a page boundary, or mprotect fails and this throws.
	void SetProtection(std::uintptr_t address, std::size_t size, bool readable, bool writable, bool executable)
	{
		const int protection = (readable ? PROT_READ : 0) | (writable ? PROT_WRITE : 0) | (executable ? PROT_EXEC : 0);
		if (::mprotect(reinterpret_cast<void*>(address), size, protection) != 0)
			throw std::runtime_error("mprotect failed");
	}

	void Unmap(std::uintptr_t address, std::size_t size)
	{
		if (::munmap(reinterpret_cast<void*>(address), size) != 0)
			throw std::runtime_error("munmap failed");
	}

	// Reads the map afresh on each call, so it shows the effect of an mprotect just made. An
	// address in no mapping gives an empty string.
	std::string PageProtection(std::uintptr_t address)
	{
		std::ifstream maps{ "/proc/self/maps" };
		for (std::string line; std::getline(maps, line);) {
			const auto dash = line.find('-');
			const auto space = line.find(' ');
			const auto begin = std::stoull(line.substr(0, dash), nullptr, 16);
			const auto end = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
			// Ranges are half-open. For "7f0000001000-7f0000003000 r-xp ..." the address
			// 7f0000002fff matches and 7f0000003000 does not; the four letters follow the first
			// space.
			if (address >= begin && address < end)
				return line.substr(space + 1, 4);
		}
		return "";
	}
}
