#pragma once
// The construction: a syntax tree to the states std::regex builds for it.

#include "Nfa.h"
#include "Tree.h"

namespace Settings::pattern
{
	// Writes the tree's states into `nfa` (whose sets the parser filled), with the whole match
	// as group 0 around them, and links past the empty states that only joined pieces.
	void Construct(const Tree& tree, Nfa& nfa);
}
