// The executor as an explicit stack. Each frame is either a state to explore at
// a position, the second half of a lazy repetition, or an undo record (a repeat
// counter, a capture) that restores what a state changed once everything after
// it has been tried. Look-aheads run as a nested level above the current top, as
// libstdc++ runs a sub-executor: their text starts where they stand, and the
// captures they leave stay set.

#include "Backtracker.h"

#include <algorithm>
#include <array>

namespace Settings::pattern
{
	namespace
	{
		enum Kind : std::uint32_t
		{
			Explore,
			RepeatOnceMore,  // a lazy repetition's body, after its way out failed
			RestoreRepeat0,
			RestoreRepeat1,
			RestoreRepeat2,
			RestoreFirst,
			RestoreSecondUnmatched,
			RestoreSecondMatched,
		};

		struct Frame
		{
			std::uint32_t word;  // kind << 28 | state, repeat or slot
			std::int32_t value;  // a position
		};

		constexpr std::size_t kMaxFrames = 2 * kStepBudget + 64;
	}

	struct Backtracker::Run
	{
		const Nfa& nfa;
		const std::vector<std::uint16_t>& slotOf;
		std::string_view text;
		std::uint32_t steps;
		bool exhausted{ false };
		std::size_t top{ 0 };
		std::array<Frame, kMaxFrames> frames;  // left uninitialised: only what is pushed is read
		std::array<std::int32_t, kMaxBacktrackRepeats> repeatAt{};
		std::array<std::uint8_t, kMaxBacktrackRepeats> repeatCount{};
		std::array<std::int32_t, kMaxCaptures> first{};
		std::array<std::int32_t, kMaxCaptures> second{};
		std::array<bool, kMaxCaptures> matched{};

		Run(const Nfa& n, const std::vector<std::uint16_t>& slots, std::string_view t, std::uint32_t budget) noexcept :
			nfa(n), slotOf(slots), text(t), steps(budget)
		{
		}

		bool Push(Kind kind, std::uint32_t what, std::int32_t value) noexcept
		{
			if (top == frames.size()) {
				exhausted = true;
				return false;
			}
			frames[top++] = Frame{ static_cast<std::uint32_t>(kind) << 28 | what, value };
			return true;
		}

		// libstdc++'s _M_rep_once_more: a body may be entered twice at one position, not more.
		void OnceMore(const State& s, std::int32_t pos) noexcept
		{
			const auto r = s.arg;
			if (repeatCount[r] == 0 || repeatAt[r] != pos) {
				Push(static_cast<Kind>(RestoreRepeat0 + repeatCount[r]), r, repeatAt[r]);
				repeatAt[r] = pos;
				repeatCount[r] = 1;
				Push(Explore, s.alt, pos);
			} else if (repeatCount[r] < 2) {
				Push(static_cast<Kind>(RestoreRepeat0 + repeatCount[r]), r, repeatAt[r]);
				++repeatCount[r];
				Push(Explore, s.alt, pos);
			}
		}

		[[nodiscard]] bool Word(std::int32_t at) const noexcept
		{
			return nfa.word.Has(static_cast<unsigned char>(text[static_cast<std::size_t>(at)]));
		}

		// Undoes the repeat counters above `base` and drops the rest: a level that found its
		// match keeps the captures it made.
		void Unwind(std::size_t base) noexcept
		{
			while (top > base) {
				const auto f = frames[--top];
				const auto kind = f.word >> 28;
				if (kind >= RestoreRepeat0 && kind <= RestoreRepeat2) {
					const auto r = f.word & 0x0FFFFFFF;
					repeatAt[r] = f.value;
					repeatCount[r] = static_cast<std::uint8_t>(kind - RestoreRepeat0);
				}
			}
		}

		// One executor: the whole text from `begin` (a look-ahead: any prefix of what follows).
		bool Level(std::uint32_t start, std::int32_t begin, bool prefix) noexcept
		{
			const std::size_t base = top;
			Push(Explore, start, begin);
			while (top > base && !exhausted) {
				const auto f = frames[--top];
				const auto kind = f.word >> 28;
				const auto what = f.word & 0x0FFFFFFF;
				if (Restore(kind, what, f.value))
					continue;
				if (steps == 0) {
					exhausted = true;
					break;
				}
				--steps;
				if (Step(what, f.value, begin, prefix)) {
					Unwind(base);
					return true;
				}
			}
			if (exhausted)
				top = base;
			return false;
		}

		// A frame that only undoes what a state changed, or the lazy repetition's second half:
		// true when `kind` was one.
		bool Restore(std::uint32_t kind, std::uint32_t what, std::int32_t pos) noexcept
		{
			switch (kind) {
			case RestoreRepeat0:
			case RestoreRepeat1:
			case RestoreRepeat2:
				repeatAt[what] = pos;
				repeatCount[what] = static_cast<std::uint8_t>(kind - RestoreRepeat0);
				return true;
			case RestoreFirst: first[what] = pos; return true;
			case RestoreSecondUnmatched:
			case RestoreSecondMatched:
				second[what] = pos;
				matched[what] = kind == RestoreSecondMatched;
				return true;
			case RepeatOnceMore: OnceMore(nfa.states[what], pos); return true;
			default: return false;
			}
		}

		// State `what` at `pos`: pushes where it leads; true when it accepts the level's text.
		bool Step(std::uint32_t what, std::int32_t pos, std::int32_t begin, bool prefix) noexcept
		{
			const auto end = static_cast<std::int32_t>(text.size());
			const State& s = nfa.states[what];
			switch (s.op) {
			case Op::Match:
				if (pos < end && nfa.sets[s.arg].Has(static_cast<unsigned char>(text[static_cast<std::size_t>(pos)])))
					Push(Explore, s.next, pos + 1);
				break;
			case Op::Alternative:
				Push(Explore, s.next, pos);
				Push(Explore, s.alt, pos);
				break;
			case Op::Repeat:
				if (!s.negated) {
					Push(Explore, s.next, pos);
					OnceMore(s, pos);
				} else {
					Push(RepeatOnceMore, what, pos);
					Push(Explore, s.next, pos);
				}
				break;
			case Op::GroupBegin: Open(s, pos); break;
			case Op::GroupEnd: Close(s, pos); break;
			case Op::LineBegin:
				if (pos == begin)
					Push(Explore, s.next, pos);
				break;
			case Op::LineEnd:
				if (pos == end)
					Push(Explore, s.next, pos);
				break;
			case Op::WordBoundary: {
				const bool left = pos != begin && Word(pos - 1);
				const bool right = pos != end && Word(pos);
				if ((left != right) != s.negated)
					Push(Explore, s.next, pos);
				break;
			}
			case Op::Lookahead: {
				const bool found = Level(s.alt, pos, true);
				if (exhausted)
					break;
				if (found != s.negated)
					Push(Explore, s.next, pos);
				break;
			}
			case Op::Backref: Backreference(s, pos); break;
			case Op::Accept: return prefix || pos == end;
			case Op::Dummy: Push(Explore, s.next, pos); break;
			}
			return false;
		}

		// A group's start and end: the capture a back-reference reads, undone on the way back.
		void Open(const State& s, std::int32_t pos) noexcept
		{
			const std::size_t slot = slotOf[s.arg];
			if (slot != kNoSlot) {
				Push(RestoreFirst, static_cast<std::uint32_t>(slot), first[slot]);
				first[slot] = pos;
			}
			Push(Explore, s.next, pos);
		}

		void Close(const State& s, std::int32_t pos) noexcept
		{
			const std::size_t slot = slotOf[s.arg];
			if (slot != kNoSlot) {
				Push(RestoreFirst, static_cast<std::uint32_t>(slot), first[slot]);
				Push(matched[slot] ? RestoreSecondMatched : RestoreSecondUnmatched, static_cast<std::uint32_t>(slot),
					second[slot]);
				second[slot] = pos;
				matched[slot] = true;
			}
			Push(Explore, s.next, pos);
		}

		void Backreference(const State& s, std::int32_t pos) noexcept
		{
			const auto end = static_cast<std::int32_t>(text.size());
			const std::size_t slot = slotOf[s.arg];
			if (slot == kNoSlot || !matched[slot])
				return;
			const auto length = second[slot] - first[slot];
			if (length > end - pos)
				return;
			if (text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(length)) ==
				text.substr(static_cast<std::size_t>(first[slot]), static_cast<std::size_t>(length)))
				Push(Explore, s.next, pos + length);
		}
	};

	std::optional<Backtracker> Backtracker::Build(Nfa nfa)
	{
		if (nfa.repeats > kMaxBacktrackRepeats)
			return std::nullopt;
		Backtracker b;
		b._slotOf.assign(nfa.groups, kNoSlot);
		std::uint16_t slots = 0;
		for (const auto& s : nfa.states) {
			if (s.op != Op::Backref || b._slotOf[s.arg] != kNoSlot)
				continue;
			if (slots == kMaxCaptures)
				return std::nullopt;
			b._slotOf[s.arg] = slots++;
		}
		b._nfa = std::move(nfa);
		return b;
	}

	Outcome Backtracker::Run(std::string_view text, std::uint32_t budget) const noexcept
	{
		if (text.size() > static_cast<std::size_t>(INT32_MAX / 2))
			return Outcome::Exhausted;
		struct Run run(_nfa, _slotOf, text, std::min(budget, kStepBudget));
		const bool found = run.Level(_nfa.start, 0, false);
		if (run.exhausted)
			return Outcome::Exhausted;
		return found ? Outcome::Match : Outcome::NoMatch;
	}
}
