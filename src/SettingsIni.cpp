// The INI reader's look-ups, and the line finder for error reports. The reader
// keeps no line numbers, so a failing entry is found again by scanning the text
// with the reader's own syntax (sections in brackets, key=value, ';'/'#' comments).

#include "SettingsIni.h"

#include <list>

namespace Settings::detail
{
	namespace
	{
		[[nodiscard]] std::string_view Trim(std::string_view s) noexcept
		{
			constexpr std::string_view blanks = " \t\r\n";
			const auto first = s.find_first_not_of(blanks);
			if (first == std::string_view::npos)
				return {};
			return s.substr(first, s.find_last_not_of(blanks) - first + 1);
		}
	}

	bool EqualsNoCase(std::string_view a, std::string_view b) noexcept
	{
		if (a.size() != b.size())
			return false;
		for (std::size_t i = 0; i < a.size(); ++i) {
			auto x = a[i];
			auto y = b[i];
			if (x >= 'A' && x <= 'Z')
				x = static_cast<char>(x - 'A' + 'a');
			if (y >= 'A' && y <= 'Z')
				y = static_cast<char>(y - 'A' + 'a');
			if (x != y)
				return false;
		}
		return true;
	}

	std::optional<std::string_view> FirstValue(const CSimpleIniA& ini, const char* section, const char* key)
	{
		CSimpleIniA::TNamesDepend values;
		if (!ini.GetAllValues(section, key, values) || values.empty())
			return std::nullopt;
		// Entries of one key are held in file order; the load order says so for certain.
		values.sort(CSimpleIniA::Entry::LoadOrder());
		return std::string_view(values.front().pItem);
	}

	std::size_t FindLine(std::string_view text, std::string_view section, std::string_view key, std::size_t occurrence)
	{
		constexpr std::string_view bom = "\xEF\xBB\xBF";
		if (text.substr(0, bom.size()) == bom)
			text.remove_prefix(bom.size());

		std::string_view current;
		bool inSection = false;
		std::size_t seen = 0;
		std::size_t lineNumber = 0;
		while (!text.empty()) {
			++lineNumber;
			const auto end = text.find('\n');
			const auto line = Trim(text.substr(0, end));
			text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

			if (line.empty() || line.front() == ';' || line.front() == '#')
				continue;
			if (line.front() == '[') {
				const auto close = line.find(']');
				if (close == std::string_view::npos)
					continue;
				current = Trim(line.substr(1, close - 1));
				inSection = EqualsNoCase(current, section);
				if (inSection && key.empty())
					return lineNumber;
				continue;
			}
			if (!inSection || key.empty())
				continue;
			const auto eq = line.find('=');
			if (eq == std::string_view::npos || !EqualsNoCase(Trim(line.substr(0, eq)), key))
				continue;
			if (seen++ == occurrence)
				return lineNumber;
		}
		return 0;
	}

	bool IniSource::Report(ValueError error, std::string_view section, std::string_view key, std::size_t occurrence) const
	{
		auto line = FindLine(text, section, key, occurrence);
		if (line == 0 && !key.empty())
			line = FindLine(text, section, {}, 0);  // a missing key: point at its section
		sink.errors.push_back(ConfigError{ error.kind, std::move(error.message), std::string(section), std::string(key), line });
		return sink.Full();
	}
}
