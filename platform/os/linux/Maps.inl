// Template part of Maps.h.
#include <memory>

namespace SKSE::detail::os::linux_maps
{
	template <class F>
	bool ForEachRegion(F&& visit)
	{
		// A large process has a few thousand regions of ~100 bytes each.
		constexpr std::size_t kCapacity = 1 << 20;
		const auto buffer = std::make_unique_for_overwrite<char[]>(kCapacity);
		const auto length = ReadAll(buffer.get(), kCapacity);
		if (length < 0)
			return false;
		std::string_view text{ buffer.get(), static_cast<std::size_t>(length) };
		while (!text.empty()) {
			const auto eol = text.find('\n');
			const auto line = text.substr(0, eol);
			text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
			Region region{};
			if (ParseLine(line, region) && !visit(region))
				break;
		}
		return true;
	}
}
