// The literal design's matcher, linked in place of src/pattern/Pattern.cpp to make the baseline: every
// pattern is a std::regex (ECMAScript, compiled once) answered by std::regex_match. There is no
// automaton, so the rule loop hands every test to the pattern and no length rules a name out.

#include <regex>
#include <stdexcept>

#include "Utils.h"

namespace Settings
{
	struct Pattern::Compiled
	{
		std::string text;
		std::regex regex;
	};

	Pattern Pattern::Compile(std::string_view text)
	{
		Pattern p;
		auto compiled = std::make_shared<Compiled>();
		compiled->text.assign(text);
		compiled->regex.assign(compiled->text, std::regex::ECMAScript);
		p._compiled = std::move(compiled);
		return p;
	}

	const std::string& Pattern::text() const noexcept
	{
		static const std::string empty;
		return _compiled ? _compiled->text : empty;
	}

	void Pattern::SetOwner(std::string) {}

	std::optional<std::string> Pattern::Risk() const { return std::nullopt; }

	bool Pattern::Matches(std::string_view text) const noexcept
	{
		return _compiled && std::regex_match(text.begin(), text.end(), _compiled->regex);
	}

	bool Pattern::Backtrack(std::string_view) const noexcept { return false; }

	PatternBudgetScope::PatternBudgetScope(const PatternBudgets&) noexcept {}
	PatternBudgetScope::~PatternBudgetScope() = default;
}
