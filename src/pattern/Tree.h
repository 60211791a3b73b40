#pragma once
// The syntax tree the parser reads a pattern into and the construction turns into states:
// one node per atom, group, assertion, sequence, list of alternatives and quantifier, each
// after its children in the parser's list.

#include <cstdint>
#include <vector>

#include "Nfa.h"

namespace Settings::pattern
{
	// Tree depth the construction may recurse through (groups, sequences, stacked quantifiers).
	inline constexpr std::uint32_t kMaxHeight = 4 * kMaxDepth;

	enum class Kind : std::uint8_t
	{
		Empty,
		Set,
		Seq,
		Alt,
		Star,
		Plus,
		Opt,
		Counted,
		Group,
		LineBegin,
		LineEnd,
		Word,
		Look,
		Backref,
	};

	struct Node
	{
		Kind kind{ Kind::Empty };
		bool flag{ false };  // lazy, negated
		std::uint32_t arg{ 0 };
		std::int64_t min{ 0 };
		std::int64_t max{ 0 };  // -1: unbounded
		std::vector<std::uint32_t> kids;
		std::uint64_t size{ 1 };
		std::uint32_t height{ 1 };
		std::uint32_t unbounded{ 0 };  // nesting of unbounded repeats
	};

	struct Tree
	{
		std::vector<Node> nodes;
		std::uint32_t root{ 0 };
		std::uint32_t groups{ 1 };  // the whole match is group 0
	};
}
