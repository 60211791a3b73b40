// The text's warnings. Each is the reading of the game's reader (IniText) and of the plug-in's
// value rules (Settings), said in words: the game itself reads the file unchanged.
#include "IniLint.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>

#include "IniKeys.h"

namespace scenario::detail
{
	namespace
	{
		constexpr std::string_view kRuleNote = "only a section named exactly Location followed by digits is a rule";

		std::string_view TrimBlanks(std::string_view s)
		{
			// Once a character that is not blank is found, the search from the end finds one too,
			// so the length below cannot go wrong. The result is a view into `s`.
			const auto first = s.find_first_not_of(" \t");
			if (first == std::string_view::npos)
				return {};
			return s.substr(first, s.find_last_not_of(" \t") - first + 1);
		}

		bool IsDigit(char c) { return c >= '0' && c <= '9'; }

		// The chance text starts with a number by the lenient rule: blanks, a sign, a digit.
		bool HasLeadingNumber(std::string_view text)
		{
			std::size_t i = text.find_first_not_of(Settings::kBlanks);
			if (i == std::string_view::npos)
				return false;
			if (text[i] == '+' || text[i] == '-')
				++i;
			// The digit must follow the sign directly: "50%" and "-5" start with a number, "- 5"
			// does not.
			return i < text.size() && IsDigit(text[i]);
		}

		// A ';' that starts the value, or a ';' or '#' after a blank: the comment the author
		// meant, which the reader keeps as part of the value. (A '#' that starts a value is
		// taken as meant: "#1 shot", "#40C0FF".)
		struct Tail
		{
			// The text before the comment, trimmed; empty when the comment starts the value. Both
			// views point into the entry's value.
			std::string_view meant;
			std::string_view comment;
		};
		std::optional<Tail> TrailingComment(std::string_view value)
		{
			// The first mark that qualifies ends the search. "24 ; big" gives "24" and "; big";
			// "a;b" gives nothing, as no blank precedes the mark.
			for (std::size_t i = 0; i < value.size(); ++i) {
				const bool afterBlank = i > 0 && (value[i - 1] == ' ' || value[i - 1] == '\t');
				if ((value[i] == ';' && (i == 0 || afterBlank)) || (value[i] == '#' && afterBlank))
					return Tail{ TrimBlanks(value.substr(0, i)), value.substr(i) };
			}
			return std::nullopt;
		}

		std::optional<bool> BoolReading(std::string_view value)
		{
			// The same reading with two defaults: where they differ, the value decides nothing.
			const bool asTrue = Settings::ReadBool(value, true);
			if (asTrue != Settings::ReadBool(value, false))
				return std::nullopt;
			return asTrue;
		}

		// The spellings that pass without a remark. Another word may still have a boolean reading,
		// and JudgeValue then warns that it was read through its first letter only.
		bool UsualBool(std::string_view value)
		{
			const auto folded = Folded(value);
			for (const std::string_view word : { "true", "false", "yes", "no", "on", "off", "1", "0" })
				if (folded == word)
					return true;
			return false;
		}

		std::string_view BoolText(bool value) { return value ? "true" : "false"; }

		// What the key's value is when the game falls back: "so this rule's Multiplier is the default 1.0".
		std::string FallsBack(SectionKind kind, const KeyInfo& info)
		{
			if (kind != SectionKind::kRule)
				return fmt::format("so {} keeps its default {}", info.name, info.fallback);
			// The general sentence would read "is the default the rule's Multiplier", so this key
			// is answered before it.
			if (info.name == "Difficulty")
				return "so this rule's Difficulty is its Multiplier, as when none is given";
			if (info.kind == ValueKind::kAmmo)
				return "so this rule's AmmoType is the default 0, any ammunition";
			return fmt::format("so this rule's {} is the default {}", info.name, info.fallback);
		}

		std::string Assigned(const TextEntry& entry) { return fmt::format("{} = {}", entry.key, entry.value); }

		// Shared by Effect and EffectChance: `what` names the thing cast, either an editor ID or
		// "its effect". An empty result means no warning, which is the case for a chance of 1 or
		// more, those above 100 included.
		std::string ChanceWarning(const TextEntry& entry, std::string_view chanceText, std::string_view what)
		{
			// Tested before the number is read, so that a text without one is reported as such and
			// not as a chance of 0 that somebody wrote.
			if (!HasLeadingNumber(chanceText))
				return fmt::format("{}: {} is not a number, so the chance is 0, and {} is cast only when the roll is 0: "
								   "1 hit in 100",
					Assigned(entry), chanceText, what);
			const auto chance = Settings::ReadLenientInt(chanceText);
			if (chance < 0)
				return fmt::format("{}: a chance below 0 passes no roll of 0 to 99, so {} is never cast (unless a weak hit "
								   "scales the chance up to 0, which passes 1 roll in 100)",
					Assigned(entry), what);
			if (chance == 0)
				return fmt::format("{}: a chance of 0 still passes the roll of 0, so {} is cast 1 hit in 100", Assigned(entry),
					what);
			return {};
		}

		// The warning of one entry's value, or nothing.
		std::string JudgeValue(SectionKind kind, const KeyInfo& info, const TextEntry& entry)
		{
			const auto value = entry.value;
			if (value.empty())
				return {};
			const auto tail = TrailingComment(value);
			// Built ahead for all kinds, but empty without a tail; the cases below use it only
			// after testing `tail`.
			const std::string keptComment =
				tail ? fmt::format("{}: the whole text after = is the value, \"{}\" included", Assigned(entry), tail->comment)
				     : std::string{};
			// The size test keeps a single quote character from counting as both the opening and
			// the closing one.
			const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
			switch (info.kind) {
			case ValueKind::kMajor:
			case ValueKind::kEffectName:
			case ValueKind::kKeywords:
				return {};
			case ValueKind::kBool: {
				const auto reading = BoolReading(value);
				// No reading means that the default applies; a reading of false is a real value
				// and goes on to the tests below.
				if (!reading)
					return tail ? fmt::format("{}: it is not a boolean the game reads, {}", keptComment, FallsBack(kind, info))
					            : fmt::format("{} is not a boolean the game reads, {} (write true or false)", Assigned(entry),
									  FallsBack(kind, info));
				// Comes before the UsualBool test, which a value with a comment fails as well;
				// there the author would be told about a first letter and not about the comment.
				if (tail)
					return fmt::format("{}; it still reads as {}, by its first letter alone", keptComment, BoolText(*reading));
				if (!UsualBool(value))
					return fmt::format("{} reads as {} only through its first letter '{}' (write true or false)",
						Assigned(entry), BoolText(*reading), value.front());
				return {};
			}
			case ValueKind::kInt:
			case ValueKind::kColour:
			case ValueKind::kChance:
			case ValueKind::kAmmo: {
				const auto number = Settings::ReadIntStrict(value);
				if (!number) {
					// The comment is blamed only when the text before it would have been read by
					// itself, as in "24 ; big". Otherwise the value is wrong with or without the
					// comment, and the general message below is used.
					if (tail && !tail->meant.empty() && Settings::ReadIntStrict(tail->meant))
						return fmt::format("{}: it is not a number the game reads, {}", keptComment, FallsBack(kind, info));
					std::string hint;
					// A leading '#' is not taken for a comment, so "#FF8000" arrives here and gets
					// the hint 0xFF8000.
					if (value.front() == '#' && value.size() > 1)
						hint = fmt::format(" (a colour is written 0x{})", value.substr(1));
					else if (Settings::ReadRealStrict(value))
						hint = " (a whole number, without a decimal point)";
					return fmt::format("{} is not a whole number the game reads, {}{}", Assigned(entry), FallsBack(kind, info), hint);
				}
				// The range tests need a number that was read, hence their place after the return
				// above. For AmmoType they accept 0 to 2; for a chance only 0 and below draw a
				// warning.
				if (info.kind == ValueKind::kAmmo && (*number < 0 || *number > 2))
					return fmt::format("{} is neither 0 (any ammunition), 1 (arrows) nor 2 (bolts), so the rule never applies "
									   "to a projectile that has ammunition",
						Assigned(entry));
				if (info.kind == ValueKind::kChance && *number < 0)
					return fmt::format("{}: a chance below 0 passes no roll of 0 to 99, so the rule never applies (unless a "
									   "SuccessHPFactor scales it up to 0, which passes 1 roll in 100)",
						Assigned(entry));
				if (info.kind == ValueKind::kChance && *number == 0)
					return fmt::format("{}: a chance of 0 still passes the roll of 0, so the rule applies 1 hit in 100 (a "
									   "chance below 0 never passes)",
						Assigned(entry));
				return {};
			}
			case ValueKind::kReal: {
				if (Settings::ReadRealStrict(value))
					return {};
				if (tail && !tail->meant.empty() && Settings::ReadRealStrict(tail->meant))
					return fmt::format("{}: it is not a number the game reads, {}", keptComment, FallsBack(kind, info));
				// The commas are changed in a copy, just to see whether the value would then be
				// read: "1,5" becomes "1.5", which is offered as the hint. A value without a comma
				// stays equal to its copy and gets no hint.
				std::string pointed(value);
				std::replace(pointed.begin(), pointed.end(), ',', '.');
				const auto hint = pointed != value && Settings::ReadRealStrict(pointed)
				                      ? fmt::format(" (the decimal mark is a point: {})", pointed)
				                      : std::string{};
				return fmt::format("{} is not a number the game reads, {}{}", Assigned(entry), FallsBack(kind, info), hint);
			}
			case ValueKind::kText:
				if (tail)
					return fmt::format("{}: the {} is \"{}\"", keptComment, info.name, value);
				if (quoted)
					return fmt::format("{}: the double quotes stay part of the {}", Assigned(entry), info.name);
				return {};
			case ValueKind::kPattern:
			case ValueKind::kRaces:
				// The comment is tested before the quotes, since a quoted pattern with a comment
				// behind it no longer ends in a quote.
				if (tail)
					return fmt::format("{}: the pattern must match that text too", keptComment);
				if (quoted)
					return fmt::format("{}: the double quotes are part of the pattern, which then matches only a name in quotes",
						Assigned(entry));
				return {};
			case ValueKind::kSex:
				// The whole value has to be the single letter, so "M ; male" is reported as female
				// too.
				if (value == "M" || value == "m" || value == "F" || value == "f")
					return {};
				return fmt::format("{} reads as female: only the single letter M (in either case) means male, and any other "
								   "text female (write M or F)",
					Assigned(entry));
			case ValueKind::kEffect: {
				// Runs of blanks and percent signs separate the pieces, so "50% SomeEffect" gives
				// "50" and "SomeEffect".
				const auto pieces = Settings::Split(value, "[\\s%]+");
				if (pieces.size() != 2)
					return {};  // the game's error
				// Has to come before ChanceWarning, which would see only a chance that is not a
				// number. For "SomeEffect 50" the first piece has no leading number and the second
				// has, so the text suggests "50% SomeEffect".
				if (!HasLeadingNumber(pieces[0]) && HasLeadingNumber(pieces[1]))
					return fmt::format("{} has the chance and the editor ID the wrong way round: the game reads a chance of 0 "
									   "and the editor ID \"{}\" (write Effect = {}% {})",
						Assigned(entry), pieces[1], Settings::ReadLenientInt(pieces[1]), pieces[0]);
				return ChanceWarning(entry, pieces[0], pieces[1]);
			}
			case ValueKind::kEffectChance:
				return ChanceWarning(entry, value, "its effect");
			}
			// Each kind returns inside the switch; this line serves only a value outside the enum.
			return {};
		}

		// Of `candidates`, the name nearest to `name`, when near enough to be a slip.
		std::string_view Nearest(std::string_view name, std::span<const KeyInfo> candidates)
		{
			std::string_view best;
			std::size_t bestDistance = 0;
			// Distance takes time in proportion to the product of both lengths, so an overlong
			// name is given up before the loop.
			if (name.size() > 64)
				return best;
			for (const auto& info : candidates) {
				const auto d = Distance(name, info.name);
				// The empty `best` lets the first candidate in whatever its distance. After that
				// only a strictly smaller distance replaces it, so a tie goes to the earlier key
				// of the table.
				if (best.empty() || d < bestDistance) {
					best = info.name;
					bestDistance = d;
				}
			}
			// Up to 2 edits are allowed, or a third of the candidate's length if that is more:
			// "Multiplier" has 10 letters and so allows 3. Without candidates `best` is still
			// empty, and so is the result.
			return bestDistance <= std::max<std::size_t>(2, best.size() / 3) ? best : std::string_view{};
		}

		std::string Ordinal(std::size_t n)
		{
			// The last two digits are looked at first, because 11, 12 and 13 take "th" although
			// they end in 1, 2 and 3: 11th and 111th, but 21st.
			const auto tens = n % 100;
			const char* suffix = (tens >= 11 && tens <= 13) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
			return std::to_string(n) + suffix;
		}

		// Why a section name is not one the game reads, and the name likely meant.
		std::string SectionNotRead(std::string_view name)
		{
			if (name.empty())
				return "[] has no name: the game reads no section of it, so its keys are ignored";
			// The name is cut at its first digit. "Location12a" gives the letters "Location", the
			// digits "12" and a digitsEnd of 2, which shows that something follows them. A
			// digitsEnd of npos means that the digits, if there are any, run to the end of the
			// name.
			const auto digitsAt = name.find_first_of("0123456789");
			const auto letters = name.substr(0, digitsAt);
			const auto afterLetters = digitsAt == std::string_view::npos ? std::string_view{} : name.substr(digitsAt);
			const auto digitsEnd = afterLetters.find_first_not_of("0123456789");
			const auto digits = afterLetters.substr(0, digitsEnd);
			const std::string meant = "Location" + std::string(digits);

			std::string unspaced;
			for (const char c : name)
				if (c != ' ' && c != '\t')
					unspaced += c;
			// The first case that fits gives the reason, from the closest miss to the loosest.
			// "location10" differs in case, "Location10a" has more than digits behind the word,
			// "Location 10" becomes a rule name once its blank is gone, and "Locaton10" is one
			// edit away. The loose spelling test has to stay last, as it would accept the others'
			// names too.
			std::string why;
			if (name == "Location")
				why = "a rule's section is named Location followed by its number, such as [Location10]";
			else if (Folded(letters) == "location" && !digits.empty() && digitsEnd == std::string_view::npos)
				why = fmt::format("its letter case differs, and {}", kRuleNote);
			else if (letters == "Location" && !digits.empty())
				why = "only digits may follow Location";
			else if (unspaced != name && KindOfSection(unspaced) == SectionKind::kRule)
				why = fmt::format("no blank may stand inside the name: {}", kRuleNote);
			else if (!digits.empty() && !letters.empty() && Distance(TrimBlanks(letters), "Location") <= 2)
				why = fmt::format("it is not spelt Location, and {}", kRuleNote);
			// With digits in the name the likely rule can be named: "Locaton10" suggests
			// [Location10]. Without them no number is known, so no suggestion is added.
			if (!why.empty())
				return fmt::format("[{}] is not a location rule: {}, so the game ignores the section and its keys{}", name, why,
					digits.empty() ? std::string{} : fmt::format(" (did you mean [{}]?)", meant));
			// Reached by names that resemble no rule. "Setings" is one edit from "Settings" and
			// gets that suggestion.
			for (const std::string_view known : { "Settings", "Experience", "Version" })
				if (Distance(name, known) <= 2)
					return fmt::format("[{}] is not a section the game reads, so its keys are ignored and those options keep "
									   "their defaults (did you mean [{}]?)",
						name, known);
			return fmt::format("[{}] is not a section the game reads (it reads Version, Experience, Settings and Location "
							   "followed by digits), so its keys are ignored",
				name);
		}

		// Walks the parsed text once and collects warnings. Blocks that the game joins into one
		// section are handled as a group, known by the index of the section's first block, which
		// is the key of both maps. It keeps references to the text and the error lines, and
		// pointers to entries, so the text must neither change nor go away while it works.
		class Linter
		{
		public:
			Linter(const IniText& text, const std::set<std::size_t>& errorLines) : _text(text), _errorLines(errorLines)
			{
				// `first` is the index of the section's first block, and a first block refers to
				// itself. Going through the blocks in order keeps each group in that order, on
				// which finding the earliest entry and counting effects by position depend.
				for (std::size_t i = 0; i < _text.blocks.size(); ++i)
					_groups[_text.blocks[i].first].push_back(i);
			}

			std::vector<Finding> Run()
			{
				for (const auto& entry : _text.beforeSections)
					Warn(entry.line, "", entry.key,
						fmt::format("{} comes before the first section, so the game reads it into no section and ignores it",
							Assigned(entry)));
				for (const auto& line : _text.dropped)
					Dropped(line);
				for (std::size_t i = 0; i < _text.blocks.size(); ++i)
					Block(i);
				// The passes above do not report in line order: Positions, for one, runs at a
				// section's first block but may warn about lines of a later one. The stable sort
				// leaves warnings on the same line in the order they were made.
				std::stable_sort(_findings.begin(), _findings.end(),
					[](const Finding& a, const Finding& b) { return a.line < b.line; });
				// The move empties the member, so a Linter is good for one Run.
				return std::move(_findings);
			}

		private:
			void Warn(std::size_t line, std::string_view section, std::string_view key, std::string text)
			{
				_findings.push_back(Finding{ Severity::kWarning, line, std::string(section), std::string(key), std::move(text), {} });
			}

			// The name is empty when no block holds the line, which Dropped words as "no section".
			std::string_view SectionAt(std::size_t line) const
			{
				const auto* block = _text.BlockAt(line);
				return block ? block->name : std::string_view{};
			}

			void Dropped(const DroppedLine& line)
			{
				const auto section = SectionAt(line.line);
				switch (line.why) {
				case DroppedLine::Why::kNoEquals: {
					// With no blank in the line the word is the whole line. "Multiplier 2.0" gives
					// the word "Multiplier" and the hint "Multiplier = 2.0".
					const auto word = line.text.substr(0, line.text.find_first_of(" \t"));
					std::string hint;
					// The key is looked up in these three kinds whatever section the line stands
					// in. The first kind that knows it gives the hint, so a rule's key goes before
					// the others, spelt as in the table.
					for (const auto kind : { SectionKind::kRule, SectionKind::kSettings, SectionKind::kExperience })
						if (const auto* info = FindKey(kind, word); info && hint.empty())
							hint = fmt::format(" (did you mean {} = {}?)", info->name, TrimBlanks(line.text.substr(word.size())));
					Warn(line.line, section, "",
						fmt::format("\"{}\" is neither a section header nor key = value, so the game ignores the line{}", line.text,
							hint));
					break;
				}
				case DroppedLine::Why::kNoKey:
					Warn(line.line, section, "",
						fmt::format("\"{}\" has no key before its =, so the game ignores the line", line.text));
					break;
				case DroppedLine::Why::kUnclosedHeader:
					Warn(line.line, section, "",
						fmt::format("{} has no closing ], so the game ignores the line, and the keys below it belong to {}",
							line.text, section.empty() ? std::string("no section") : fmt::format("[{}] before it", section)));
					break;
				}
			}

			void Block(std::size_t index)
			{
				const auto& block = _text.blocks[index];
				const auto& first = _text.blocks[block.first];
				// The kind comes from the first block's name, since that spelling stands for the
				// joined section. A later block with another letter case is therefore still judged
				// as a rule if the first one was a rule.
				const auto kind = KindOfSection(first.name);
				if (kind == SectionKind::kOther) {
					// An unread section is reported once, at its first block, and its entries are
					// not judged at all.
					if (block.first == index)
						Warn(block.line, block.name, "", SectionNotRead(block.name));
					return;
				}
				if (block.first != index)
					Duplicate(index, kind);
				for (const auto& entry : block.entries)
					Entry(index, kind, entry);
				// Positions walks all blocks of the section by itself, so running it for later
				// blocks would repeat its warnings.
				if (kind == SectionKind::kRule && block.first == index)
					Positions(index);
			}

			// The entry of a single-valued key that the game reads, when it is not `entry`: the
			// first of the section's blocks to give that key.
			const TextEntry* GivenBefore(std::size_t index, const TextEntry& entry)
			{
				// The section's map is filled on the first question about it and reused
				// afterwards. try_emplace leaves an existing key alone, so the earliest entry
				// stays, whatever its letter case.
				const auto group = _text.blocks[index].first;
				auto [firsts, made] = _firsts.try_emplace(group);
				if (made)
					for (const auto i : _groups.at(group))
						for (const auto& other : _text.blocks[i].entries)
							firsts->second.try_emplace(Folded(other.key), &other);
				const auto found = firsts->second.find(Folded(entry.key));
				// Compared by address, not by content: the first entry itself gets null, while a
				// later one with the same text gets the first.
				return found == firsts->second.end() || found->second == &entry ? nullptr : found->second;
			}

			static bool Holds(const TextBlock& block, const TextEntry* entry)
			{
				// Tells by address whether the entry is stored in this block's own list, so it
				// must be a pointer to the original and not to a copy.
				return !block.entries.empty() && entry >= block.entries.data() && entry < block.entries.data() + block.entries.size();
			}

			void Duplicate(std::size_t index, SectionKind kind)
			{
				const auto& block = _text.blocks[index];
				const auto& first = _text.blocks[block.first];
				std::vector<std::string> ignored;
				for (const auto& entry : block.entries) {
					const auto* info = FindKey(kind, entry.key);
					// List keys gather entries from all the section's blocks, so a repeated one is
					// not ignored; an unknown key gets its own warning in Entry.
					if (!info || info->list)
						continue;
					// A key whose first entry stands in this same block is left to Entry, which
					// reports it at its own line. Here only those lost to an earlier block are
					// counted.
					if (const auto* earlier = GivenBefore(index, entry); earlier && !Holds(block, earlier))
						ignored.push_back(fmt::format("{} (line {})", entry.key, entry.line));
				}
				std::string what;
				if (ignored.empty()) {
					what = "each key of this block counts as if it stood in the first";
				} else {
					// Joins the names as in a sentence: three of them become "a, b and c".
					std::string list;
					for (std::size_t i = 0; i < ignored.size(); ++i)
						list += (i == 0 ? "" : i + 1 == ignored.size() ? " and " : ", ") + ignored[i];
					what = fmt::format("this block's {} {} ignored, since an earlier block gives {}; its other keys count", list,
						ignored.size() == 1 ? "is" : "are", ignored.size() == 1 ? "it" : "them");
				}
				const auto spelling = block.name == first.name ? std::string{} : fmt::format(", named [{}] as first written", first.name);
				Warn(block.line, block.name, "",
					fmt::format("[{}] comes again (first at line {}): the game joins both blocks into one section{}, so {}",
						block.name, first.line, spelling, what));
			}

			void Entry(std::size_t index, SectionKind kind, const TextEntry& entry)
			{
				const auto section = _text.blocks[index].name;
				const auto* info = FindKey(kind, entry.key);
				if (!info) {
					// Unlike the hint in Dropped, this one considers only keys of the section's
					// own kind.
					const auto near = Nearest(entry.key, KeysOf(kind));
					Warn(entry.line, section, entry.key,
						fmt::format("{} is not a key of {}, so the game ignores it{}", entry.key, SectionWords(kind),
							near.empty() ? std::string{} : fmt::format(" (did you mean {}?)", near)));
					return;
				}
				// FindKey ignores case, so "keywordinclude" gets this far; the exact comparison is
				// what shows that the game passes it over.
				if (info->list && entry.key != info->name) {
					Warn(entry.line, section, entry.key,
						fmt::format("{} is read only when written {}, with that letter case: the game ignores it, {}", entry.key,
							info->name, info->lost));
					return;
				}
				// List keys skip this test because each of their entries counts. For the others
				// the return stands outside the inner test, so a value that the game ignores is
				// never judged, whichever block gave the key first.
				if (!info->list) {
					if (const auto* earlier = GivenBefore(index, entry)) {
						// Another block's is said at that block's header.
						if (Holds(_text.blocks[index], earlier))
							Warn(entry.line, section, entry.key,
								fmt::format("{} is given again (first at line {}): the game reads only the first, so this one "
											"is ignored",
									entry.key, earlier->line));
						return;
					}
				}
				// A line that already has an error gets no warning about its value as well. The
				// warnings above concern the key, and they are given even so.
				if (_errorLines.contains(entry.line))
					return;
				if (auto text = JudgeValue(kind, *info, entry); !text.empty())
					Warn(entry.line, section, entry.key, std::move(text));
			}

			// EffectName and EffectChance fill the effects by position, from the first: an Effect
			// entry's included, and past every name an effect without one.
			void Positions(std::size_t index)
			{
				std::vector<const TextEntry*> effects, names, chances;
				std::string_view section = _text.blocks[index].name;
				// The keys are compared exactly, because one in another letter case is not read
				// and so takes no position. Positions count through all the section's blocks, not
				// anew in each.
				for (const auto i : _groups.at(index)) {
					for (const auto& entry : _text.blocks[i].entries) {
						if (entry.key == "Effect" && !_errorLines.contains(entry.line))  // a malformed one adds none
							effects.push_back(&entry);
						else if (entry.key == "EffectName")
							names.push_back(&entry);
						else if (entry.key == "EffectChance")
							chances.push_back(&entry);
					}
				}
				const auto replaces = [&](const std::vector<const TextEntry*>& entries, std::string_view what) {
					// Entry p of the list meets effect p, up to the end of the shorter list. With
					// two Effect entries and one EffectName, the name replaces the editor ID of
					// the first Effect.
					for (std::size_t p = 0; p < entries.size() && p < effects.size(); ++p)
						Warn(entries[p]->line, section, entries[p]->key,
							fmt::format("{} replaces the {} of {} (line {}): EffectName and EffectChance set the effects by "
										"position from the first, those of Effect included",
								Assigned(*entries[p]), what, Assigned(*effects[p]), effects[p]->line));
				};
				replaces(names, "editor ID");
				replaces(chances, "chance");
				// Effects and names fill the same positions, so the longer of the two lists tells
				// how many effects have an editor ID. With 1 Effect, 2 EffectName and 3
				// EffectChance entries, the loop starts at p = 2 and warns about the 3rd chance.
				for (std::size_t p = std::max(effects.size(), names.size()); p < chances.size(); ++p)
					Warn(chances[p]->line, section, chances[p]->key,
						fmt::format("{} is the {} chance, and no EffectName names its effect: an effect without an editor ID "
									"is never cast",
							Assigned(*chances[p]), Ordinal(p + 1)));
			}

			const IniText& _text;
			const std::set<std::size_t>& _errorLines;
			std::vector<Finding> _findings;
			std::map<std::size_t, std::vector<std::size_t>> _groups;  // a section's first block -> its blocks
			// Per section (by its first block): the first entry of each key, by folded name.
			std::map<std::size_t, std::unordered_map<std::string, const TextEntry*>> _firsts;
		};
	}

	std::vector<Finding> TextWarnings(const IniText& text, const std::set<std::size_t>& errorLines)
	{
		// Warn copies the section and key names into strings, and the Linter itself ends with this
		// statement.
		return Linter{ text, errorLines }.Run();
	}
}
