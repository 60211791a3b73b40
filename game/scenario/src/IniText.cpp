// The reader's syntax, line by line: a UTF-8 byte-order mark skipped, the text ended at a NUL
// byte, blanks (space, tab, CR) trimmed, ';' and '#' comments at the start of a line only.
#include "IniText.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace scenario::detail
{
	namespace
	{
		constexpr std::string_view kBlanks = " \t\r\n";

		std::string_view Trim(std::string_view s)
		{
			const auto first = s.find_first_not_of(kBlanks);
			if (first == std::string_view::npos)
				return {};
			return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
		}
	}

	std::string Folded(std::string_view text)
	{
		std::string folded(text);
		for (auto& c : folded)
			if (c >= 'A' && c <= 'Z')
				c = static_cast<char>(c - 'A' + 'a');
		return folded;
	}

	const TextEntry* IniText::EntryAt(std::size_t line) const
	{
		// Blocks and their entries are in file order.
		const auto inList = [line](const std::vector<TextEntry>& entries) -> const TextEntry* {
			const auto at = std::lower_bound(entries.begin(), entries.end(), line,
				[](const TextEntry& entry, std::size_t wanted) { return entry.line < wanted; });
			return at != entries.end() && at->line == line ? &*at : nullptr;
		};
		if (const auto* entry = inList(beforeSections))
			return entry;
		const auto block = std::upper_bound(blocks.begin(), blocks.end(), line,
			[](std::size_t wanted, const TextBlock& b) { return wanted < b.line; });
		return block == blocks.begin() ? nullptr : inList(std::prev(block)->entries);
	}

	const TextBlock* IniText::BlockAt(std::size_t line) const
	{
		const auto block = std::upper_bound(blocks.begin(), blocks.end(), line,
			[](std::size_t wanted, const TextBlock& b) { return wanted < b.line; });
		return block == blocks.begin() ? nullptr : &*std::prev(block);
	}

	IniText ScanIni(std::string_view text)
	{
		constexpr std::string_view bom = "\xEF\xBB\xBF";
		if (text.substr(0, bom.size()) == bom)
			text.remove_prefix(bom.size());
		text = text.substr(0, text.find('\0'));

		IniText scanned;
		std::unordered_map<std::string, std::size_t> firstBlocks;  // by folded name
		std::size_t number = 0;
		while (!text.empty()) {
			++number;
			const auto end = text.find('\n');
			const auto line = Trim(text.substr(0, end));
			text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

			if (line.empty() || line.front() == ';' || line.front() == '#')
				continue;
			if (line.front() == '[') {
				const auto close = line.find(']');
				if (close == std::string_view::npos) {
					scanned.dropped.push_back({ DroppedLine::Why::kUnclosedHeader, line, number });
					continue;
				}
				TextBlock block;
				block.name = Trim(line.substr(1, close - 1));
				block.folded = Folded(block.name);
				block.line = number;
				block.first = firstBlocks.try_emplace(block.folded, scanned.blocks.size()).first->second;
				scanned.blocks.push_back(std::move(block));
				continue;
			}
			const auto eq = line.find('=');
			if (eq == std::string_view::npos) {
				scanned.dropped.push_back({ DroppedLine::Why::kNoEquals, line, number });
				continue;
			}
			const auto key = Trim(line.substr(0, eq));
			if (key.empty()) {
				scanned.dropped.push_back({ DroppedLine::Why::kNoKey, line, number });
				continue;
			}
			const TextEntry entry{ key, Trim(line.substr(eq + 1)), number };
			if (scanned.blocks.empty())
				scanned.beforeSections.push_back(entry);
			else
				scanned.blocks.back().entries.push_back(entry);
		}
		return scanned;
	}
}
