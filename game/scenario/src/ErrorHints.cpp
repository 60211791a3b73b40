// Hints for the game's own error messages, which name the symptom: the blank after a colon
// that split a keyword filter, the letters a filter's type may be, the form of an effect.
#include <charconv>

#include <fmt/format.h>

#include "IniLint.h"

namespace scenario::detail
{
	namespace
	{
		// "... but found {count}. ({filter})"
		struct FormatError
		{
			// Stays 0 when the message has no readable number, so such a message is treated like a
			// filter without a colon.
			int count{ 0 };
			std::string_view filter;
		};
		// Takes the count and the filter back out of the message's text, so it depends on that
		// wording. "found 2. (A:X:Y)" gives 2 and A:X:Y. The filter is a view into the message and
		// must not outlive it.
		FormatError ParseFormatError(std::string_view message)
		{
			FormatError parsed;
			const auto found = message.find("found ");
			if (found != std::string_view::npos) {
				const auto* first = message.data() + found + 6;
				(void)std::from_chars(first, message.data() + message.size(), parsed.count);
			}
			const auto open = message.rfind(" (");
			if (open != std::string_view::npos && message.ends_with(")"))
				parsed.filter = message.substr(open + 2, message.size() - open - 3);
			return parsed;
		}

		// Tells apart the ways a filter goes wrong by the count and by how the filter ends or
		// begins. The special cases come before the general hint for a count of 0.
		std::string KeywordFormatHint(std::string_view message, std::string_view value)
		{
			const auto [count, filter] = ParseFormatError(message);
			if (count == 0 && filter.ends_with(':')) {
				// The message holds only the piece cut off at the blank, so the whole value is
				// searched for what followed. With "A: ActorTypeNPC" the filter is "A:", the next
				// word starts one place after it, and the hint says to write A:ActorTypeNPC.
				const auto at = value.find(filter);
				if (at != std::string_view::npos) {
					const auto rest = value.substr(at + filter.size());
					const auto word = rest.find_first_not_of(" \t");
					if (word != std::string_view::npos && word > 0) {
						// When the word runs to the end of the value, find_first_of gives npos;
						// less `word` that is still longer than the rest, and substr cuts it to
						// fit.
						const auto next = rest.substr(word, rest.find_first_of(" \t,", word) - word);
						return fmt::format("a blank after the colon ends the filter there: write {}{} without it", filter, next);
					}
				}
				return fmt::format("the filter {} names no keyword after its colon", filter);
			}
			if (count == 0 && (filter.starts_with(';') || filter.starts_with('#')))
				return "a ';' or '#' after a value starts no comment: the whole text after = is the value, and a keyword "
				       "line is cut into filters at blanks and commas";
			if (count == 0)
				return "a filter is a type letter, a colon and its keywords, such as A:ActorTypeNPC";
			// What is left is a count other than 0, that is, more than one colon in a filter.
			return "a filter has one colon: two filters are parted by a blank or a comma, such as A:ActorTypeNPC E:ArmorHelmet";
		}

		std::string KeywordTypeHint(std::string_view message)
		{
			// "Unknown keyword type: {}."
			constexpr std::string_view prefix = "Unknown keyword type: ";
			// A message with another beginning leaves the type empty, and the hint then keeps to
			// its general part.
			auto type = message.substr(message.starts_with(prefix) ? prefix.size() : message.size());
			if (type.ends_with('.'))
				type.remove_suffix(1);
			std::string hint = "the type before the colon is one of the upper-case letters A (the keywords of the actor and "
			                   "its race), E (of its worn armour), M (of its active magic effects) or W (of the weapon, or "
			                   "else of the ammunition)";
			// Only a lower-case form of a valid letter has an obvious correction: for "e" the hint
			// ends in "write E".
			if (type == "a" || type == "e" || type == "m" || type == "w")
				hint += fmt::format(": write {}", static_cast<char>(type[0] - 'a' + 'A'));
			return hint;
		}

		// The order of the tests matters: "50% Name ; note" also has more than two pieces, and
		// tested last it gets the hint about comments instead of the one about blanks.
		std::string EffectFormatHint(std::string_view value)
		{
			constexpr std::string_view form = "an effect is its chance and then its editor ID, such as Effect = 50% EditorID";
			const auto pieces = Settings::Split(value, "[\\s%]+");
			if (value.empty())
				return fmt::format("{}; this one is empty", form);
			// An empty first piece means the value begins with a separator, as in "%50 EditorID".
			if (!pieces.empty() && pieces[0].empty())
				return fmt::format("{}: the percent sign follows the chance", form);
			if (value.find(" ;") != std::string_view::npos || value.find(" #") != std::string_view::npos)
				return fmt::format("{}; a ';' or '#' after a value starts no comment: it is part of the value", form);
			if (pieces.size() == 1)
				return fmt::format("{}; one of the two is missing", form);
			return fmt::format("{}; an editor ID has no blanks", form);
		}
	}

	// Picks the hint by the kind of error; other kinds get an empty one, which the writers leave
	// out or give as null.
	std::string ErrorHint(const Settings::ConfigError& error, const IniText& text)
	{
		const auto* entry = text.EntryAt(error.line);
		const std::string_view value = entry ? entry->value : std::string_view{};
		switch (error.kind) {
		case Settings::ErrorKind::KeywordFormat:
			return KeywordFormatHint(error.message, value);
		case Settings::ErrorKind::KeywordType:
			return KeywordTypeHint(error.message);
		case Settings::ErrorKind::EffectFormat:
			// Without an entry at that line the value would be empty, and the hint would wrongly
			// call the effect empty; the keyword hints can do without the value.
			return entry ? EffectFormatHint(value) : std::string{};
		default:
			return {};
		}
	}
}
