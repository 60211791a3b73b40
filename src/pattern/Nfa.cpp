// A pattern read: parsed into its tree, the tree constructed into states, and what
// std::regex will spend judging it.

#include "Nfa.h"

#include <algorithm>
#include <regex>

#include "Construction.h"
#include "Parser.h"

namespace Settings::pattern
{
	ReadResult Read(std::string_view text, std::uint64_t states, std::uint64_t work)
	{
		ReadResult r;
		// Refused before a parser exists, so the result reports no work and the caller is charged
		// nothing.
		if (text.size() > kMaxLength) {
			r.refusal = Refusal::TooLong;
			return r;
		}
		Nfa nfa;
		Parser parser(text, std::min(states, kMaxStates), work, nfa);
		// Runs on refusals too, so that the caller can charge its budget for reading that came to
		// nothing.
		const auto finish = [&] {
			r.work = parser.work();
			r.classes = parser.classes();
			r.chains = parser.chains();
			r.nesting = parser.nesting();
		};
		// The text's length is paid up front, one step per character; classes and dots pay extra
		// as they are met.
		if (!parser.Spend(text.size()) || !parser.ReadAll()) {
			r.refusal = parser.refusal() == Refusal::None ? Refusal::Syntax : parser.refusal();
			finish();
			return r;
		}
		// Only after ReadAll succeeded: it needs the finished tree and the sets the parser put
		// into nfa.
		Construct(parser.tree(), nfa);
		// The construction writes each state once; the budget has room for it, since states are few.
		(void)parser.Spend(nfa.states.size());
		finish();
		r.nfa = std::move(nfa);
		return r;
	}

	std::uint64_t JudgeSteps(const ReadResult& read) noexcept
	{
		// A syntax refusal has no states, but its other counts still weigh in, since std::regex
		// gets to judge that text as well. With 10 states and 1 class the sum is 1000 + 640 +
		// 10000 = 11640.
		const std::uint64_t states = read.nfa ? read.nfa->states.size() : 0;
		return kJudgeStepsPerPattern + states * kJudgeStepsPerState + read.classes * kJudgeStepsPerClass +
		       read.chains * kJudgeStepsPerChain + read.nesting * kJudgeStepsPerNesting;
	}

	std::string RefusalText(Refusal refusal)
	{
		switch (refusal) {
		case Refusal::TooLong: return "The pattern is longer than 4096 characters.";
		case Refusal::TooDeep: return "The pattern nests groups or repetitions too deeply (more than 256 groups).";
		case Refusal::TooLarge:
			return "The pattern is too large: its automaton would exceed the state budget (counted repetitions "
			       "count every copy).";
		// The exception is built only for its message and is not thrown.
		case Refusal::BadBackref: return std::regex_error(std::regex_constants::error_backref).what();
		case Refusal::BadBrace: return std::regex_error(std::regex_constants::error_badbrace).what();
		case Refusal::OverWork: return "The pattern could not be read within the work budget it was given.";
		case Refusal::Syntax:
		case Refusal::None: break;
		}
		return {};
	}
}
