#pragma once
// Where things are in an INI text, as the reader takes it: what the load's messages, the
// checker and the tests use to name a line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Settings
{
	// One line of an INI text as the reader takes it: a UTF-8 byte-order mark skipped, the
	// text ended at a NUL byte, blanks trimmed. Comments and blank lines are not given.
	struct IniLine
	{
		enum class Kind : std::uint8_t
		{
			Header,          // "[name]": `name`, blanks trimmed, the rest of the line ignored
			Entry,           // "key = value": `name` the key, `value`, each trimmed
			UnclosedHeader,  // "[name" without its "]": the reader drops the line
			NoEquals,        // neither a header nor an entry: dropped
			NoKey,           // "= value": dropped
		};
		Kind kind{ Kind::Entry };
		std::size_t number{ 0 };  // from 1
		std::string_view text;    // the whole line
		std::string_view name;
		std::string_view value;
	};
	// `visit` for each such line, in file order.
	void ForEachIniLine(std::string_view text, const std::function<void(const IniLine&)>& visit);

	// The lines of an INI text's sections and entries, found in one pass, with the
	// reader's syntax. Views into the text: it must outlive the index. The reader
	// stops at a NUL byte, and so does the index.
	struct IniLines
	{
		struct Entry
		{
			std::string_view key;
			std::size_t line;
		};
		struct Section
		{
			std::size_t header{ 0 };     // the first header of the name
			std::vector<Entry> entries;  // of every header of the name, in file order
		};
		std::unordered_map<std::string, Section> sections;  // by name in lower case
	};
	[[nodiscard]] IniLines IndexIniLines(std::string_view text);

	// The 1-based line of the `occurrence`-th `key` entry of `section` (of the
	// section's first header when `key` is empty), or 0 when there is none. Names
	// are compared without regard to case, as the reader does.
	[[nodiscard]] std::size_t LineOf(const IniLines& lines, std::string_view section, std::string_view key = {},
		std::size_t occurrence = 0);

	// The 1-based line of the text's first NUL byte, or 0. The reader ends the
	// text there: nothing after it is read.
	[[nodiscard]] std::size_t NulByteLine(std::string_view text) noexcept;
}
