// The matcher behind Settings::Pattern: the caps that come before any compiler, the
// load-wide budgets of states and of work, and the choice between the automaton and the
// backtracker.
// Kept apart from Utils.cpp so that a build can link another matcher in its place (the
// benchmarks' std::regex baseline does).

#include "Pattern.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <regex>
#include <stdexcept>

#include <fmt/format.h>

#include "Automaton.h"
#include "Backtracker.h"
#include "Nfa.h"
#include "SKSE/Log.h"

namespace Settings
{
	struct Pattern::Compiled
	{
		std::string text;
		std::string owner;
		std::optional<pattern::Automaton> automaton;
		std::optional<pattern::Backtracker> backtracker;
		std::uint32_t unboundedRepeats{ 0 };
		std::uint32_t unboundedNesting{ 0 };
		mutable std::atomic<bool> warned{ false };
	};

	namespace
	{
		// Closure steps for building one automaton.
		constexpr std::uint64_t kAutomatonWork = 20'000'000;

		// Loads run on one thread at a time; the atomics only keep a stray compile elsewhere defined.
		std::atomic<bool> BudgetActive{ false };
		std::atomic<int> BudgetScopes{ 0 };
		PatternBudgets Budgets;  // of the scope that is active
		std::atomic<std::uint64_t> StatesLeft{ 0 };
		std::atomic<std::uint64_t> AutomatonBytesLeft{ 0 };
		std::atomic<std::uint64_t> WorkLeft{ 0 };
		std::atomic<std::uint64_t> AutomatonWorkLeft{ 0 };

		struct Failure
		{
			std::optional<std::regex_error> syntax;  // std::regex's own, rethrown as it threw it
			std::string description;
		};

		std::uint64_t Left(const std::atomic<std::uint64_t>& budget) noexcept
		{
			return BudgetActive.load() ? budget.load() : std::numeric_limits<std::uint64_t>::max();
		}

		void Take(std::atomic<std::uint64_t>& budget, std::uint64_t amount) noexcept
		{
			if (!BudgetActive.load())
				return;
			auto left = budget.load();
			while (!budget.compare_exchange_weak(left, left > amount ? left - amount : 0)) {
			}
		}

		const std::string& EmptyText()
		{
			static const std::string empty;
			return empty;
		}

		Failure OutOfWork()
		{
			return { std::nullopt, fmt::format("The file's patterns used up its budget of {} steps for building pattern "
										"matchers before this one; use fewer or simpler patterns.",
								Budgets.work) };
		}

		// Why a pattern the reader refused is refused: a budget the file's earlier patterns spent
		// is named as the file's, not as the pattern's own size.
		Failure Refused(std::string_view text, const pattern::ReadResult& read)
		{
			if (read.refusal == pattern::Refusal::OverWork)
				return OutOfWork();
			if (read.refusal == pattern::Refusal::TooLarge && Left(StatesLeft) < pattern::kMaxStates) {
				const auto alone = pattern::Read(text, pattern::kMaxStates, Left(WorkLeft));
				Take(WorkLeft, alone.work);
				if (alone.nfa)
					return { std::nullopt, fmt::format("The pattern is too large for what is left of the file's budget of {} "
												"states: the file's patterns before it used up the rest.",
										Budgets.states) };
			}
			return { std::nullopt, pattern::RefusalText(read.refusal) };
		}

		// Refuses what must never reach std::regex, then lets it judge the rest.
		std::shared_ptr<Pattern::Compiled> Build(std::string_view text, std::optional<Failure>& failure)
		{
			auto read = pattern::Read(text, Left(StatesLeft), Left(WorkLeft));
			Take(WorkLeft, read.work);
			if (!read.nfa && read.refusal != pattern::Refusal::Syntax) {
				failure = Refused(text, read);
				return nullptr;
			}
			// std::regex's compile, as the reader foresees it, must fit what is left.
			const auto judging = pattern::JudgeSteps(read);
			if (judging > Left(WorkLeft)) {
				failure = OutOfWork();
				return nullptr;
			}
			Take(WorkLeft, judging);
			// The judge, from an owned copy: libstdc++'s scanner reads one past the end of a
			// pattern that ends in '('.
			try {
				const std::string owned(text);
				const std::regex judge(owned, std::regex::ECMAScript);
			} catch (const std::regex_error& e) {
				failure = Failure{ e, e.what() };
				return nullptr;
			}
			if (!read.nfa) {
				// The reader and std::regex disagree; refuse rather than guess.
				failure = Failure{ std::nullopt, "The pattern uses a form this matcher does not read." };
				return nullptr;
			}

			auto compiled = std::make_shared<Pattern::Compiled>();
			compiled->text.assign(text);
			compiled->unboundedRepeats = read.nfa->unboundedRepeats;
			compiled->unboundedNesting = read.nfa->unboundedNesting;
			Take(StatesLeft, read.nfa->states.size());
			const auto allowed = std::min({ kAutomatonWork, Left(AutomatonWorkLeft), Left(WorkLeft) });
			if (Left(AutomatonBytesLeft) > 0 && allowed > 0) {
				std::uint64_t work = allowed;
				compiled->automaton = pattern::Automaton::Build(*read.nfa, work);
				Take(AutomatonWorkLeft, allowed - work);
				Take(WorkLeft, allowed - work);
				if (compiled->automaton && compiled->automaton->bytes() > Left(AutomatonBytesLeft))
					compiled->automaton.reset();
				if (compiled->automaton)
					Take(AutomatonBytesLeft, compiled->automaton->bytes());
			}
			if (!compiled->automaton) {
				Take(WorkLeft, read.nfa->states.size());
				compiled->backtracker = pattern::Backtracker::Build(std::move(*read.nfa));
				if (!compiled->backtracker) {
					failure = Failure{ std::nullopt, pattern::RefusalText(pattern::Refusal::TooLarge) };
					return nullptr;
				}
			}
			return compiled;
		}
	}

	Pattern Pattern::Compile(std::string_view text)
	{
		std::optional<Failure> failure;
		Pattern p;
		p._compiled = Build(text, failure);
		if (failure) {
			if (failure->syntax)
				throw *failure->syntax;  // as std::regex threw it, without judging the pattern twice
			throw std::length_error(failure->description);
		}
		if (p._compiled->automaton)
			p._automaton = &*p._compiled->automaton;
		return p;
	}

	const std::string& Pattern::text() const noexcept { return _compiled ? _compiled->text : EmptyText(); }

	void Pattern::SetOwner(std::string owner)
	{
		if (_compiled)
			_compiled->owner = std::move(owner);
	}

	std::optional<std::string> Pattern::Risk() const
	{
		if (!bounded())
			return std::nullopt;
		if (_compiled->unboundedNesting >= 2)
			return std::string("it nests unbounded repetitions");
		if (_compiled->unboundedRepeats >= 3)
			return fmt::format("it has {} unbounded repetitions", _compiled->unboundedRepeats);
		return std::nullopt;
	}

	bool Pattern::Matches(std::string_view text) const noexcept
	{
		if (_automaton)
			return _automaton->Matches(text);
		return _compiled && Backtrack(text);
	}

	bool Pattern::Backtrack(std::string_view text) const noexcept
	{
		const auto outcome = _compiled->backtracker->Run(text);
		if (outcome == pattern::Outcome::Exhausted && !_compiled->warned.exchange(true)) {
			try {
				SKSE::log::warn("The pattern {}{} gave up after {} steps on \"{}\"; it counts as no match there. "
								"(Reported once per pattern.)",
					_compiled->text, _compiled->owner.empty() ? "" : " of " + _compiled->owner, pattern::kStepBudget, text);
			} catch (...) {
				// The log is best effort; the answer stands.
			}
		}
		return outcome == pattern::Outcome::Match;
	}

	PatternBudgetScope::PatternBudgetScope(const PatternBudgets& budgets) noexcept
	{
		if (BudgetScopes++ > 0)
			return;
		Budgets = budgets;
		StatesLeft = budgets.states;
		AutomatonBytesLeft = budgets.automatonBytes;
		WorkLeft = budgets.work;
		AutomatonWorkLeft = budgets.automatonWork;
		BudgetActive = true;
	}

	PatternBudgetScope::~PatternBudgetScope()
	{
		if (--BudgetScopes == 0)
			BudgetActive = false;
	}
}
