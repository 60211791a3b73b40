// One keyword line (KeywordInclude and its kin): AppendFilterList over the whole line, and
// CreateFilterFromString over the line taken as one filter. A rejected text must end in a fatal
// report with a keyword message and append nothing; an accepted one gives well-formed filters.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FatalTrap.h"
#include "Settings.h"

namespace
{
	constexpr std::string_view kBlanks = " \t\n\r\f\v";

	void CheckFilter(const Settings::StringFilter& filter)
	{
		const auto type = static_cast<std::int32_t>(filter.type);
		if (type < 0 || type > 3)
			fuzz::Fail("a filter of no known type");
		if (filter.terms.empty())
			fuzz::Fail("a filter without terms");
		for (const auto& term : filter.terms) {
			const std::string_view text = term.text;
			if (!text.empty() && (kBlanks.find(text.front()) != std::string_view::npos ||
			                         kBlanks.find(text.back()) != std::string_view::npos))
				fuzz::Fail("a term keeps surrounding blanks", text);
			if (text.find('+') != std::string_view::npos)
				fuzz::Fail("a term holds the term separator", text);
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string_view line(reinterpret_cast<const char*>(data), size);

	std::vector<Settings::StringFilterList> lists;
	if (const auto fatal = fuzz::Trap([&] { Settings::AppendFilterList(lists, line); })) {
		if (!fuzz::IsKeywordMessage(*fatal))
			fuzz::Fail("a keyword line ended with an unknown message", *fatal);
		if (!lists.empty())
			fuzz::Fail("a rejected line was appended");
	} else {
		if (lists.size() != 1)
			fuzz::Fail("an accepted line did not append exactly one list");
		const auto& list = lists.front();
		if (list.filters.empty())
			fuzz::Fail("an accepted line without filters");
		std::uint32_t mask = 0;
		for (const auto& filter : list.filters) {
			CheckFilter(filter);
			mask |= 1U << static_cast<std::uint32_t>(filter.type);
		}
		if (mask != list.typeMask)
			fuzz::Fail("the type mask disagrees with the filters");
		// The W part fails without a projectile, and every other part present fails without an
		// actor: no line holds for nobody.
		if (list.Matches(nullptr, nullptr))
			fuzz::Fail("a line holds without actor and projectile");
	}

	Settings::StringFilter filter;
	if (const auto fatal = fuzz::Trap([&] { filter = Settings::CreateFilterFromString(line); })) {
		if (!fuzz::IsKeywordMessage(*fatal))
			fuzz::Fail("a filter ended with an unknown message", *fatal);
	} else {
		CheckFilter(filter);
	}
	return 0;
}
