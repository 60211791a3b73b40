// The fuzz build's own fatal report, linked in place of the kit's, and the message checks.

#include "FatalTrap.h"

#include <cstdio>
#include <cstdlib>
#include <source_location>

#include "SKSE/Fatal.h"

namespace SKSE::stl
{
	// The exception unwinds through the code under test to fuzz::Trap, the place that catches it.
	// The text is copied into the report because the view may point at a buffer that unwinding
	// destroys.
	void report_and_fail(std::string_view message, std::source_location)
	{
		throw fuzz::FatalReport{ std::string(message) };
	}
}

namespace fuzz
{
	namespace
	{
		[[nodiscard]] bool StartsWith(std::string_view text, std::string_view prefix)
		{
			// substr clamps the count to what is there, so a text shorter than the prefix compares
			// unequal instead of throwing.
			return text.substr(0, prefix.size()) == prefix;
		}

		[[nodiscard]] bool IsDecimal(std::string_view text)
		{
			// Without this an empty text would pass, since the loop would find nothing to object
			// to.
			if (text.empty())
				return false;
			for (const char c : text)
				if (c < '0' || c > '9')
					return false;
			return true;
		}
	}

	void Fail(std::string_view property, std::string_view detail)
	{
		std::fprintf(stderr, "\n*** tarsivel fuzz: %.*s\n", static_cast<int>(property.size()), property.data());
		if (!detail.empty())
			std::fprintf(stderr, "*** %.*s\n", static_cast<int>(detail.size()), detail.data());
		std::abort();
	}

	bool IsOldVersionMessage(std::string_view message)
	{
		// The game's own text, then a sentence that names the cause.
		constexpr std::string_view text =
			"You are using an old version of the INI file. Please download the new version or read the mod "
			"description page on how to upgrade the INI to the new version before continuing.";
		// The size test comes first: it makes the index valid, and it keeps the full stop that
		// ends the fixed text from counting as the end of the added sentence.
		return message.size() > text.size() + 1 && message.starts_with(text) && message[text.size()] == ' ' &&
		       message.ends_with('.');
	}

	bool IsPatternMessage(std::string_view message, std::optional<std::string_view> pattern)
	{
		constexpr std::string_view head = "Regular expression error: ";
		constexpr std::string_view middle = " is not vaild.\n";
		if (!StartsWith(message, head))
			return false;
		message.remove_prefix(head.size());
		if (pattern) {
			// The pattern may itself hold the middle text, so it is matched exactly first.
			if (!StartsWith(message, *pattern))
				return false;
			message.remove_prefix(pattern->size());
			return StartsWith(message, middle) && message.size() > middle.size();
		}
		// With no pattern given, the last occurrence splits the message, since a pattern may hold
		// this text too. Something must follow it: for pattern "(" the split is at 1 and the
		// middle is 15 long, so 17 characters are the least accepted.
		const auto at = message.rfind(middle);
		return at != std::string_view::npos && message.size() > at + middle.size();
	}

	bool IsKeywordMessage(std::string_view message)
	{
		constexpr std::string_view typeHead = "Unknown keyword type: ";
		if (StartsWith(message, typeHead))
			return message.size() > typeHead.size() && message.back() == '.';

		constexpr std::string_view formatHead = "Invalid keyword format. Expecting 1 of ':' but found ";
		if (!StartsWith(message, formatHead) || message.back() != ')')
			return false;
		message.remove_prefix(formatHead.size());
		const auto dot = message.find(". (");
		// The first ". (" ends the count, as later text may hold another: "2. (A:B:C)" gives 1 and
		// tests "2".
		return dot != std::string_view::npos && IsDecimal(message.substr(0, dot));
	}

	bool IsEffectMessage(std::string_view message) { return message == "Invalid effect format"; }

	bool IsConfigurationMessage(std::string_view message)
	{
		return IsOldVersionMessage(message) || IsPatternMessage(message) || IsKeywordMessage(message) ||
		       IsEffectMessage(message);
	}
}
