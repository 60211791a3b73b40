#pragma once
// The bounded backtracking matcher, for the patterns no finite automaton
// expresses (back-references, look-aheads) and those whose automaton would be
// too large. It walks the pattern's states exactly as libstdc++'s depth-first
// executor does (the same order, the same captures, the same guard against empty
// loops), so it gives std::regex_match's answer, but from an explicit stack on
// the caller's stack, without allocating, and only for a budget of steps.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Nfa.h"

namespace Settings::pattern
{
	// Steps of one match: about 10 microseconds of work (BM_BacktrackerBudget measured 40 us for
	// 4000 steps, 10 ns a step, in Release).
	inline constexpr std::uint32_t kStepBudget = 1000;
	// What one match keeps on its stack; patterns beyond these are refused as too large.
	inline constexpr std::size_t kMaxBacktrackRepeats = 256;
	inline constexpr std::size_t kMaxCaptures = 32;  // groups that a back-reference names

	enum class Outcome : std::uint8_t
	{
		NoMatch,
		Match,
		Exhausted,  // the budget ran out first
	};

	class Backtracker
	{
	public:
		// None when the pattern is beyond the stack limits above.
		[[nodiscard]] static std::optional<Backtracker> Build(Nfa nfa);

		[[nodiscard]] Outcome Run(std::string_view text, std::uint32_t budget = kStepBudget) const noexcept;

		[[nodiscard]] const Nfa& nfa() const noexcept { return _nfa; }

	private:
		struct Run;

		Nfa _nfa;
		static constexpr std::uint16_t kNoSlot = 0xFFFF;
		std::vector<std::uint16_t> _slotOf;  // per group: its capture slot, or -1 when no back-reference names it
	};
}
