// Template part of Maps.h.
#include <cstring>

namespace SKSE::detail::os::linux_maps
{
	template <class Read, class F>
	bool ForEachLine(Read&& read, char* window, std::size_t capacity, F&& visit) noexcept(noexcept(visit(std::string_view{})))
	{
		std::size_t held = 0;
		bool skipping = false;  // the rest of a line that did not fit
		for (;;) {
			const long n = read(window + held, capacity - held);
			if (n < 0)
				return false;
			held += static_cast<std::size_t>(n);
			const bool end = n == 0;
			std::size_t used = 0;
			while (used < held) {
				const auto* from = window + used;
				const auto* eol = static_cast<const char*>(std::memchr(from, '\n', held - used));
				if (!eol) {
					if (skipping) {
						used = held;
					} else if (end || (used == 0 && held == capacity)) {
						// The last line without its line break, or one longer than the window.
						if (!visit(std::string_view(from, held - used)))
							return true;
						skipping = !end;
						used = held;
					}
					break;
				}
				const auto length = static_cast<std::size_t>(eol - from);
				if (!skipping && !visit(std::string_view(from, length)))
					return true;
				skipping = false;
				used += length + 1;
			}
			if (end)
				return true;
			std::memmove(window, window + used, held - used);
			held -= used;
		}
	}

	template <class F>
	bool ForEachRegion(F&& visit)
	{
		const int fd = OpenMaps();
		if (fd < 0)
			return false;
		// A line is its fields and a path of at most PATH_MAX (4096) bytes in practice.
		char window[16 * 1024];
		const bool read = ForEachLine([&](char* buffer, std::size_t capacity) { return ReadSome(fd, buffer, capacity); },
			window, sizeof window, [&](std::string_view line) {
				Region region{};
				return !ParseLine(line, region) || visit(region);
			});
		Close(fd);
		return read;
	}
}
