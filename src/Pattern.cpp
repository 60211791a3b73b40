// The matcher behind Settings::Pattern: the caps that come before any compiler, the
// load-wide state budget, and the choice between the automaton and the backtracker.
// Kept apart from Utils.cpp so that a build can link another matcher in its place (the
// benchmarks' std::regex baseline does).

#include "Utils.h"

#include <limits>
#include <regex>
#include <stdexcept>

#include <fmt/format.h>

#include "PatternAutomaton.h"
#include "PatternBacktrack.h"
#include "PatternNfa.h"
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
		// What one file's patterns may build together: states as std::regex counts them,
		// and bytes of automaton tables (past these, automata give way to the backtracker).
		constexpr std::uint64_t kFileStates = 1'000'000;
		constexpr std::uint64_t kFileAutomatonBytes = 128ull << 20;
		// Closure steps for building one automaton.
		constexpr std::uint64_t kAutomatonWork = 20'000'000;

		// Loads run on one thread at a time; the atomics only keep a stray compile elsewhere defined.
		std::atomic<bool> BudgetActive{ false };
		std::atomic<std::uint64_t> StatesLeft{ kFileStates };
		std::atomic<std::uint64_t> AutomatonBytesLeft{ kFileAutomatonBytes };

		struct Failure
		{
			bool syntax;  // std::regex says what is wrong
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

		// Refuses what must never reach std::regex, then lets it judge the rest.
		std::shared_ptr<Pattern::Compiled> Build(std::string_view text, std::optional<Failure>& failure)
		{
			auto read = pattern::Read(text, Left(StatesLeft));
			if (!read.nfa && read.refusal != pattern::Refusal::Syntax) {
				failure = Failure{ false, pattern::RefusalText(read.refusal) };
				return nullptr;
			}
			// The judge, from an owned copy: libstdc++'s scanner reads one past the end of a
			// pattern that ends in '('.
			try {
				const std::string owned(text);
				const std::regex judge(owned, std::regex::ECMAScript);
			} catch (const std::regex_error& e) {
				failure = Failure{ true, e.what() };
				return nullptr;
			}
			if (!read.nfa) {
				// The reader and std::regex disagree; refuse rather than guess.
				failure = Failure{ false, "The pattern uses a form this matcher does not read." };
				return nullptr;
			}

			auto compiled = std::make_shared<Pattern::Compiled>();
			compiled->text.assign(text);
			compiled->unboundedRepeats = read.nfa->unboundedRepeats;
			compiled->unboundedNesting = read.nfa->unboundedNesting;
			Take(StatesLeft, read.nfa->states.size());
			if (Left(AutomatonBytesLeft) > 0) {
				std::uint64_t work = kAutomatonWork;
				compiled->automaton = pattern::Automaton::Build(*read.nfa, work);
				if (compiled->automaton && compiled->automaton->bytes() > Left(AutomatonBytesLeft))
					compiled->automaton.reset();
				if (compiled->automaton)
					Take(AutomatonBytesLeft, compiled->automaton->bytes());
			}
			if (!compiled->automaton) {
				compiled->backtracker = pattern::Backtracker::Build(std::move(*read.nfa));
				if (!compiled->backtracker) {
					failure = Failure{ false, pattern::RefusalText(pattern::Refusal::TooLarge) };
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
			if (failure->syntax) {
				// Rethrown as std::regex throws it.
				const std::string owned(text);
				const std::regex judge(owned, std::regex::ECMAScript);
			}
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

	PatternBudgetScope::PatternBudgetScope() noexcept
	{
		StatesLeft = kFileStates;
		AutomatonBytesLeft = kFileAutomatonBytes;
		BudgetActive = true;
	}

	PatternBudgetScope::~PatternBudgetScope() { BudgetActive = false; }
}
