// Parsing of /proc/self/maps lines: "begin-end perms offset dev inode   path".
#include "Maps.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "SKSE/detail/OS.h"

namespace SKSE::detail::os::linux_maps
{
	namespace
	{
		// Consumes leading lowercase hex digits from text and stops at the first other character,
		// so "7f00-" yields 0x7f00 and leaves "-". False when there was no digit.
		bool Hex(std::string_view& text, std::uint64_t& value) noexcept
		{
			value = 0;
			std::size_t i = 0;
			for (; i < text.size(); ++i) {
				const char c = text[i];
				unsigned digit;
				if (c >= '0' && c <= '9')
					digit = static_cast<unsigned>(c - '0');
				else if (c >= 'a' && c <= 'f')
					digit = static_cast<unsigned>(c - 'a' + 10);
				else
					break;
				value = value << 4 | digit;
			}
			text.remove_prefix(i);
			return i > 0;
		}

		bool Dec(std::string_view& text, std::uint64_t& value) noexcept
		{
			value = 0;
			std::size_t i = 0;
			for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
				value = value * 10 + static_cast<unsigned>(text[i] - '0');
			text.remove_prefix(i);
			return i > 0;
		}

		bool Skip(std::string_view& text, char c) noexcept
		{
			if (text.empty() || text.front() != c)
				return false;
			text.remove_prefix(1);
			return true;
		}

		void SkipSpaces(std::string_view& text) noexcept
		{
			while (!text.empty() && text.front() == ' ')
				text.remove_prefix(1);
		}

		// Drops everything up to the next space but keeps that space for SkipSpaces; false when no
		// space follows, since a further field is expected.
		bool SkipField(std::string_view& text) noexcept
		{
			const auto space = text.find(' ');
			if (space == std::string_view::npos)
				return false;
			text.remove_prefix(space);
			return true;
		}
	}

	// Eats the line from the left, each helper shortening it. On false, region may already be
	// partly filled, so its contents count only on true.
	bool ParseLine(std::string_view line, Region& region) noexcept
	{
		std::uint64_t begin = 0, end = 0;
		if (!Hex(line, begin) || !Skip(line, '-') || !Hex(line, end) || !Skip(line, ' ') || line.size() < 4)
			return false;
		region.begin = begin;
		region.end = end;
		// The permissions have fixed positions: "r-xp" gives kRead | kExecute, which is 5. The
		// fourth character, private or shared, is skipped unread.
		region.protection = (line[0] == 'r' ? kRead : 0u) | (line[1] == 'w' ? kWrite : 0u) | (line[2] == 'x' ? kExecute : 0u);
		line.remove_prefix(4);
		SkipSpaces(line);
		if (!Hex(line, region.offset))
			return false;
		SkipSpaces(line);
		if (!SkipField(line))  // device
			return false;
		SkipSpaces(line);
		if (!Dec(line, region.inode))
			return false;
		SkipSpaces(line);
		// Whatever remains is the path, spaces included, and is empty for an anonymous mapping. It
		// is a view into the caller's line, not a copy.
		region.path = line;
		return true;
	}

	int OpenMaps() noexcept
	{
		return ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
	}

	long ReadSome(int fd, char* buffer, std::size_t capacity) noexcept
	{
		for (;;) {
			const auto n = ::read(fd, buffer, capacity);
			if (n < 0 && errno == EINTR)
				continue;
			return static_cast<long>(n);
		}
	}

	void Close(int fd) noexcept
	{
		::close(fd);
	}
}
