// The walk of the process map, which finds the game's image and the protection of the pages
// a patch writes: a map of several MiB is walked to its end, as a large game's would be.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "SKSE/detail/OS.h"
#include "support/FakeModule.h"

namespace
{
	namespace os = SKSE::detail::os;

	// Pages of one memory file with a long name, every other one unreadable, so that each page
	// is a region of its own and a line of about 300 bytes in the map.
	class ManyRegions
	{
	public:
		ManyRegions(std::size_t regions, std::uintptr_t below) : _size(regions * static_cast<std::size_t>(::getpagesize()))
		{
			const int fd = ::memfd_create(std::string(200, 'r').c_str(), MFD_CLOEXEC);
			EXPECT_GE(fd, 0);
			EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(_size)), 0);
			// Below the module, so that the map lists all of these before it.
			auto* hint = reinterpret_cast<void*>((below - _size - (std::uintptr_t{ 1 } << 30)) & ~std::uintptr_t{ 0xFFFF });
			_base = ::mmap(hint, _size, PROT_READ, MAP_SHARED, fd, 0);
			::close(fd);
			EXPECT_NE(_base, MAP_FAILED);
			const auto page = static_cast<std::size_t>(::getpagesize());
			for (std::size_t at = page; at < _size; at += 2 * page)
				EXPECT_EQ(::mprotect(static_cast<char*>(_base) + at, page, PROT_NONE), 0);
		}
		~ManyRegions() { ::munmap(_base, _size); }
		ManyRegions(const ManyRegions&) = delete;
		ManyRegions& operator=(const ManyRegions&) = delete;

		[[nodiscard]] std::uintptr_t end() const { return reinterpret_cast<std::uintptr_t>(_base) + _size; }

	private:
		std::size_t _size;
		void* _base;
	};

	std::size_t MapBytes()
	{
		std::size_t bytes = 0;
		const int fd = ::open("/proc/self/maps", O_RDONLY);
		char buffer[65536];
		for (long n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
			bytes += static_cast<std::size_t>(n);
		::close(fd);
		return bytes;
	}

	TEST(ProcessMap, AMapOfSeveralMiBIsWalkedToItsEnd)
	{
		const support::FakeModule module{ "TarsivelMapsTest.exe", REL::GameVersion{ 1, 6, 1170, 0 } };
		const ManyRegions filler{ 20000, module.base() };
		ASSERT_LT(filler.end(), module.base());
		ASSERT_GT(MapBytes(), std::size_t{ 4 } << 20);

		const auto found = os::FindModule("TarsivelMapsTest.exe");
		ASSERT_TRUE(found.has_value());
		EXPECT_EQ(found->begin, module.base());
		EXPECT_EQ(found->end, module.base() + module.size());

		// The last of the many regions, and one across two of them.
		const auto page = static_cast<std::uintptr_t>(::getpagesize());
		os::Mapping regions[2];
		auto count = os::QueryProtection(filler.end() - page, 1, regions, 2);
		ASSERT_TRUE(count.has_value());
		ASSERT_EQ(*count, 1u);
		EXPECT_EQ(regions[0].protection, os::kNone);
		count = os::QueryProtection(filler.end() - 2 * page, page + 1, regions, 2);
		ASSERT_TRUE(count.has_value());
		ASSERT_EQ(*count, 2u);
		EXPECT_EQ(regions[0].protection, os::kRead);
		EXPECT_EQ(regions[1].protection, os::kNone);
	}
}
