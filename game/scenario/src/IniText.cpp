// The reader's lines (Settings::ForEachIniLine) gathered into the blocks of each section.
#include "IniText.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "SettingsInternal.h"

namespace scenario::detail
{
	// Only the 26 ASCII letters change, whatever the locale, so names that differ in the case of
	// any other letter stay distinct. "Head" and "HEAD" both give "head".
	std::string Folded(std::string_view text)
	{
		std::string folded(text);
		for (auto& c : folded)
			if (c >= 'A' && c <= 'Z')
				c = static_cast<char>(c - 'A' + 'a');
		return folded;
	}

	// The result points into this object's vectors, so adding entries or blocks may leave it
	// dangling. A header's own line holds no entry and gives null here, while BlockAt gives its
	// block.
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

	// Nothing checks the end of the text: any number past the last header gives the last block.
	const TextBlock* IniText::BlockAt(std::size_t line) const
	{
		const auto block = std::upper_bound(blocks.begin(), blocks.end(), line,
			[](std::size_t wanted, const TextBlock& b) { return wanted < b.line; });
		return block == blocks.begin() ? nullptr : &*std::prev(block);
	}

	IniText ScanIni(std::string_view text)
	{
		using Kind = Settings::IniLine::Kind;
		IniText scanned;
		std::unordered_map<std::string, std::size_t> firstBlocks;  // by folded name
		Settings::ForEachIniLine(text, [&](const Settings::IniLine& line) {
			switch (line.kind) {
			case Kind::Header: {
				TextBlock block;
				block.name = line.name;
				block.folded = Folded(block.name);
				block.line = line.number;
				// try_emplace keeps the index already stored for a name, so [A], [B], [a] get 0,
				// 1, 0. It must run before the push_back, while size() is still the index this
				// block will have.
				block.first = firstBlocks.try_emplace(block.folded, scanned.blocks.size()).first->second;
				scanned.blocks.push_back(std::move(block));
				break;
			}
			case Kind::Entry: {
				const TextEntry entry{ line.name, line.value, line.number };
				if (scanned.blocks.empty())
					scanned.beforeSections.push_back(entry);
				else
					scanned.blocks.back().entries.push_back(entry);
				break;
			}
			case Kind::UnclosedHeader:
				scanned.dropped.push_back({ DroppedLine::Why::kUnclosedHeader, line.text, line.number });
				break;
			case Kind::NoEquals:
				scanned.dropped.push_back({ DroppedLine::Why::kNoEquals, line.text, line.number });
				break;
			case Kind::NoKey:
				scanned.dropped.push_back({ DroppedLine::Why::kNoKey, line.text, line.number });
				break;
			}
		});
		return scanned;
	}
}
