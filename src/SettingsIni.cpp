// The INI reader's look-ups, and the line index for error reports. The reader
// keeps no line numbers, so the text is scanned once more with the reader's own
// syntax (sections in brackets, key=value, ';'/'#' comments), and every section
// and entry is indexed in that one pass.

#include "SettingsIni.h"

#include <list>

namespace Settings::detail
{
	namespace
	{
		[[nodiscard]] std::string Lower(std::string_view s)
		{
			std::string lower(s);
			for (auto& c : lower)
				if (c >= 'A' && c <= 'Z')
					c = static_cast<char>(c - 'A' + 'a');
			return lower;
		}
	}

	// Returns a view into `s`, so the result lives no longer than the text behind it. Text made up
	// only of blanks gives an empty view.
	std::string_view Trim(std::string_view s, std::string_view blanks) noexcept
	{
		const auto first = s.find_first_not_of(blanks);
		if (first == std::string_view::npos)
			return {};
		// For "  ab " with spaces as blanks, first is 2 and the last non-blank is 3, so the length
		// is 3 - 2 + 1 = 2.
		return s.substr(first, s.find_last_not_of(blanks) - first + 1);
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
		// The view points at the reader's own string, so it must not outlive the data held by
		// `ini`.
		return std::string_view(values.front().pItem);
	}

	// Takes a section's entries already looked up, where null means no section. It picks the
	// earliest entry by a scan and so builds no list, unlike the overload above.
	std::optional<std::string_view> FirstValue(const CSimpleIniA::TKeyVal* entries, const char* key)
	{
		if (!entries)
			return std::nullopt;
		// Entries of one key sit together in the reader's order; the load order says which came first.
		const auto [begin, end] = entries->equal_range(CSimpleIniA::Entry(key));
		// Points into the reader's map rather than copying; it stays null when the key is absent.
		const CSimpleIniA::TKeyVal::value_type* first = nullptr;
		for (auto it = begin; it != end; ++it)
			if (!first || it->first.nOrder < first->first.nOrder)
				first = &*it;
		if (!first || !first->second)
			return std::nullopt;
		return std::string_view(first->second);
	}

	std::size_t IniSource::Line(std::string_view section, std::string_view key, std::size_t occurrence) const
	{
		// The index is built on the first request and kept, so a text with nothing to report is
		// never scanned for line numbers.
		if (!lines)
			lines = IndexIniLines(text);
		return LineOf(*lines, section, key, occurrence);
	}

	namespace
	{
		ConfigError Placed(const IniSource& source, ValueError error, std::string_view section, std::string_view key,
			std::size_t occurrence)
		{
			auto line = source.Line(section, key, occurrence);
			if (line == 0 && !key.empty())
				line = source.Line(section, {});  // a missing key: point at its section
			return ConfigError{ error.kind, std::move(error.message), std::string(section), std::string(key), line };
		}
	}

	// Returns true once the sink is full, which tells the caller to stop parsing.
	bool IniSource::Report(ValueError error, std::string_view section, std::string_view key, std::size_t occurrence) const
	{
		sink.errors.push_back(Placed(*this, std::move(error), section, key, occurrence));
		return sink.Full();
	}

	void IniSource::Warn(ValueError warning, std::string_view section, std::string_view key, std::size_t occurrence) const
	{
		// Warnings do not count towards the limit, so there is no stop signal to return.
		sink.warnings.push_back(Placed(*this, std::move(warning), section, key, occurrence));
	}
}

namespace Settings
{
	void ForEachIniLine(std::string_view text, const std::function<void(const IniLine&)>& visit)
	{
		// Left in place, the byte order mark would hide a '[' at the very start of the text.
		constexpr std::string_view bom = "\xEF\xBB\xBF";
		if (text.substr(0, bom.size()) == bom)
			text.remove_prefix(bom.size());
		// Without a NUL, find gives npos and substr keeps the whole text.
		text = text.substr(0, text.find('\0'));

		std::size_t number = 0;
		while (!text.empty()) {
			// Counted before blank and comment lines are skipped, so the numbers match those of
			// the file.
			++number;
			const auto end = text.find('\n');
			const auto line = detail::Trim(text.substr(0, end), detail::kLineBlanks);
			text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

			if (line.empty() || line.front() == ';' || line.front() == '#')
				continue;
			IniLine out{ IniLine::Kind::Entry, number, line, {}, {} };
			if (line.front() == '[') {
				const auto close = line.find(']');
				out.kind = close == std::string_view::npos ? IniLine::Kind::UnclosedHeader : IniLine::Kind::Header;
				// Anything after the first ']' is ignored; an unclosed header is passed on with an
				// empty name.
				if (close != std::string_view::npos)
					out.name = detail::Trim(line.substr(1, close - 1), detail::kLineBlanks);
			} else if (const auto eq = line.find('='); eq == std::string_view::npos) {
				out.kind = IniLine::Kind::NoEquals;
			} else {
				out.name = detail::Trim(line.substr(0, eq), detail::kLineBlanks);
				// Only the first '=' divides the line: "a=b=c" has the name "a" and the value
				// "b=c".
				out.value = detail::Trim(line.substr(eq + 1), detail::kLineBlanks);
				out.kind = out.name.empty() ? IniLine::Kind::NoKey : IniLine::Kind::Entry;
			}
			visit(out);
		}
	}

	IniLines IndexIniLines(std::string_view text)
	{
		IniLines index;
		IniLines::Section* current = nullptr;
		ForEachIniLine(text, [&](const IniLine& line) {
			if (line.kind == IniLine::Kind::Header) {
				// A section that appears again adds to the entries of the first and keeps the
				// first header's line. Names are lowered here and in LineOf, so look-ups ignore
				// case.
				auto [at, added] = index.sections.try_emplace(detail::Lower(line.name));
				if (added)
					at->second.header = line.number;
				// This pointer is used across later insertions, so `sections` must keep its
				// elements in place as it grows.
				current = &at->second;
			} else if (line.kind == IniLine::Kind::Entry && current) {
				current->entries.push_back({ line.name, line.number });
			}
		});
		return index;
	}

	std::size_t LineOf(const IniLines& lines, std::string_view section, std::string_view key, std::size_t occurrence)
	{
		const auto found = lines.sections.find(detail::Lower(section));
		if (found == lines.sections.end())
			return 0;
		if (key.empty())
			return found->second.header;
		// The countdown runs only on entries whose key matches. With occurrence 1, the first match
		// lowers it to 0 and the second is returned; too few matches give 0.
		for (const auto& entry : found->second.entries)
			if (detail::EqualsNoCase(entry.key, key) && occurrence-- == 0)
				return entry.line;
		return 0;
	}

	std::size_t NulByteLine(std::string_view text) noexcept
	{
		const auto at = text.find('\0');
		if (at == std::string_view::npos)
			return 0;
		// Lines count from 1, leaving 0 free to mean no NUL byte. In "a\nb" followed by a NUL, one
		// newline precedes it, so the result is 2.
		std::size_t line = 1;
		for (std::size_t i = 0; i < at; ++i)
			line += text[i] == '\n' ? 1U : 0U;
		return line;
	}
}
