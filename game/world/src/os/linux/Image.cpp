// Mapping the module image from a memory file, so /proc/self/maps names it like the executable.
#include "Image.h"
#include "sim/Game.h"
#include "sim/ImageHeader.h"
#include "sim/Runtimes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sim
{
	namespace
	{
		void Fail(const std::string& what)
		{
			throw std::runtime_error("sim: " + what + ": " + std::strerror(errno));
		}

		// mprotect works on whole pages: the address must be page-aligned, and a size that ends
		// inside a page covers all of it.
		void Protect(std::uintptr_t address, std::size_t size, int protection)
		{
			if (::mprotect(reinterpret_cast<void*>(address), size, protection) != 0)
				Fail("mprotect");
		}
	}

	// No runtime is fixed here, since Map writes the header from whichever version it is given.
	std::optional<REL::GameVersion> FixedRuntime()
	{
		return std::nullopt;
	}

	std::string Image::Map(const std::string& name, bool announce, const REL::GameVersion& version)
	{
		// A second Map drops the earlier image and its neighbouring page first, so neither leaks.
		Unmap();
		if (announce)
			::setenv("SKSE_RUNTIME", name.c_str(), 1);
		const int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
		if (fd < 0)
			Fail("memfd_create");
		// A new memory file is empty, and touching a mapped page past its end raises SIGBUS.
		// Growing it also zero-fills it.
		if (::ftruncate(fd, static_cast<off_t>(ImageLayout::kSize)) != 0) {
			::close(fd);
			Fail("ftruncate");
		}
		// The mapping keeps the memory file alive, so the descriptor can be closed right after.
		void* image = ::mmap(nullptr, ImageLayout::kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
		::close(fd);
		if (image == MAP_FAILED)
			Fail("mmap");
		_origin = _moduleBase = reinterpret_cast<std::uintptr_t>(image);
		_moduleSize = ImageLayout::kSize;

		auto* header = reinterpret_cast<std::uint8_t*>(image);
		const auto bytes = ImageHeader(FileVersion(version), ImageLayout::kSize, ImageLayout::kCode, ImageLayout::kCodeSize);
		std::memcpy(header, bytes.data(), bytes.size());
		// Code pages start as int3, so a stray jump traps.
		std::memset(header + ImageLayout::kCode, 0xCC, ImageLayout::kCodeSize);
		return name;
	}

	// Call it once the image is written: the header becomes read-only and the code read-execute,
	// while whatever follows the code stays read-write.
	void Image::Seal()
	{
		Protect(_origin, ImageLayout::kCode, PROT_READ);
		Protect(_origin + ImageLayout::kCode, ImageLayout::kCodeSize, PROT_READ | PROT_EXEC);
	}

	void Image::Unmap() noexcept
	{
		if (_beside)
			::munmap(_beside, ImageLayout::kPage);
		_beside = nullptr;
		if (_origin)
			::munmap(reinterpret_cast<void*>(_origin), ImageLayout::kSize);
		_origin = _moduleBase = 0;
		_moduleSize = 0;
	}

	std::uint8_t* Image::Beside()
	{
		if (_beside)
			return _beside;
		// The first free page past the image, in steps of 64 KB, within a rel32's reach.
		constexpr std::uintptr_t kStep = 0x10000;
		// 1.75 GB, which leaves 256 MB of a signed 32-bit displacement's 2 GB for the distance
		// back into the image.
		constexpr std::uintptr_t kReach = 0x7000'0000;
		const auto end = _origin + ImageLayout::kSize;
		// Rounds up to the step: an end of 0x12345000 gives 0x12350000, and an aligned end stays
		// as it is.
		for (auto hint = (end + kStep - 1) & ~(kStep - 1); hint < end + kReach; hint += kStep) {
			void* page = ::mmap(reinterpret_cast<void*>(hint), ImageLayout::kPage, PROT_READ | PROT_WRITE | PROT_EXEC,
				MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
			if (page == MAP_FAILED)
				continue;
			// Such a kernel takes the address as a mere hint and may map the page out of reach.
			if (page != reinterpret_cast<void*>(hint)) {  // a kernel without MAP_FIXED_NOREPLACE
				::munmap(page, ImageLayout::kPage);
				continue;
			}
			_beside = static_cast<std::uint8_t*>(page);
			std::memset(_beside, 0xCC, ImageLayout::kPage);
			return _beside;
		}
		throw std::runtime_error("sim: no free page within 2 GB of the image");
	}

	// A writable page stays executable, so code on it can still run while it is being changed.
	void Image::ProtectCode(std::uintptr_t address, std::size_t size, bool writable)
	{
		Protect(address, size, writable ? PROT_READ | PROT_WRITE | PROT_EXEC : PROT_READ | PROT_EXEC);
	}
}
