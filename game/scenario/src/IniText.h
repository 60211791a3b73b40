#pragma once
// An INI text as the game's reader takes it, line by line and with the lines it drops: the
// blocks of each section header in file order (a name given twice is one section to the
// reader), the entries of each, the entries before the first header, and the lines that are
// neither a header, an entry, a comment nor blank. Views into the text, which must outlive it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scenario::detail
{
	struct TextEntry
	{
		std::string_view key;
		std::string_view value;
		std::size_t line{ 0 };
	};

	struct TextBlock
	{
		std::string_view name;   // as written, blanks trimmed
		std::string folded;      // in lower case: blocks of one section share it
		std::size_t line{ 0 };
		std::size_t first{ 0 };  // the index of the section's first block (its own when it is the first)
		std::vector<TextEntry> entries;
	};

	struct DroppedLine
	{
		enum class Why
		{
			kNoEquals,        // neither a header nor key = value
			kNoKey,           // "= value"
			kUnclosedHeader,  // "[Name" without its "]"
		};
		Why why{ Why::kNoEquals };
		std::string_view text;
		std::size_t line{ 0 };
	};

	struct IniText
	{
		std::vector<TextEntry> beforeSections;
		std::vector<TextBlock> blocks;
		std::vector<DroppedLine> dropped;

		// The entry at `line`, or null.
		[[nodiscard]] const TextEntry* EntryAt(std::size_t line) const;
		// The block `line` lies in, or null before the first header.
		[[nodiscard]] const TextBlock* BlockAt(std::size_t line) const;
	};

	[[nodiscard]] IniText ScanIni(std::string_view text);

	// ASCII lower case.
	[[nodiscard]] std::string Folded(std::string_view text);
}
