// The parser's grammar outside brackets and escapes: alternatives, terms, assertions, groups
// and quantifiers.

#include "Parser.h"

#include <limits>

namespace Settings::pattern
{
	// A decimal run as libstdc++ reads it; none when it does not fit an int (libstdc++
	// would overflow or truncate it).
	std::optional<int> Parser::Number()
	{
		// Wider than int, so that one more digit on a value that still fits can't overflow before
		// the comparison below.
		long long v = 0;
		bool fits = true;
		for (; !AtEnd() && IsDigit(_t[_i]); ++_i) {
			v = v * 10 + (_t[_i] - '0');
			if (v > std::numeric_limits<int>::max()) {
				fits = false;
				// The loop goes on to consume the rest of the digits; restarting from 0 keeps v
				// small however long the run is, and `fits` remembers the failure.
				v = 0;
			}
		}
		if (!fits)
			return std::nullopt;
		return static_cast<int>(v);
	}

	// Reads alternatives until something other than '|' follows, and leaves that character to the
	// caller: Enclosed expects a ')', ReadAll the end of the text.
	std::optional<std::uint32_t> Parser::Disjunction(std::size_t depth)
	{
		std::vector<std::uint32_t> alternatives;
		for (;;) {
			const auto a = Alternative(depth);
			if (!a)
				return std::nullopt;
			alternatives.push_back(*a);
			if (AtEnd() || _t[_i] != '|')
				break;
			++_i;
		}
		if (alternatives.size() == 1)
			return alternatives.front();
		// Feeds JudgeSteps: "(a|b|c)" at the top level is read at depth 1 and adds 3 * 3 = 9 to
		// _chains and 3 * 1 = 3 to _nesting. A lone alternative returned above adds nothing.
		_chains += static_cast<std::uint64_t>(alternatives.size()) * alternatives.size();
		_nesting += static_cast<std::uint64_t>(alternatives.size()) * depth;
		Node n;
		n.kind = Kind::Alt;
		n.kids = std::move(alternatives);
		return NewNode(std::move(n));
	}

	std::optional<std::uint32_t> Parser::Alternative(std::size_t depth)
	{
		Node seq;
		seq.kind = Kind::Seq;
		for (;;) {
			// Term returns nullopt both for the end of the alternative and for a refusal; only
			// this flag tells them apart, so it is tested first.
			bool none = false;
			const auto term = Term(depth, none);
			if (none)
				break;
			if (!term)
				return std::nullopt;
			seq.kids.push_back(*term);
		}
		if (_refusal != Refusal::None)
			return std::nullopt;
		// An empty alternative, as in "a|" or "()", still needs a node, because Disjunction and
		// Enclosed take nullopt for a refusal.
		if (seq.kids.empty()) {
			Node empty;
			return NewNode(std::move(empty));
		}
		if (seq.kids.size() == 1)
			return seq.kids.front();
		return NewNode(std::move(seq));
	}

	// `none`: the next token starts no term (the end, '|', ')' or a quantifier).
	std::optional<std::uint32_t> Parser::Term(std::size_t depth, bool& none)
	{
		if (AtEnd()) {
			none = true;
			return std::nullopt;
		}
		const char c = _t[_i];
		Node n;
		switch (c) {
		// These stay unread. '|' is for Disjunction and ')' for Enclosed; a quantifier here has
		// nothing to repeat, so it ends the alternative and ReadAll or Enclosed refuses it.
		case '|':
		case ')':
		case '*':
		case '+':
		case '?':
		case '{':
			none = true;
			return std::nullopt;
		case '^':
			++_i;
			n.kind = Kind::LineBegin;
			return NewNode(std::move(n));
		case '$':
			++_i;
			n.kind = Kind::LineEnd;
			return NewNode(std::move(n));
		default: break;
		}
		// Must come before Atom, whose Escape would return a literal 'b' or 'B'.
		if (c == '\\' && _i + 1 < _t.size() && (_t[_i + 1] == 'b' || _t[_i + 1] == 'B')) {
			_i += 2;
			n.kind = Kind::Word;
			n.flag = _t[_i - 1] == 'B';
			_nfa.hasWordBoundary = true;
			return NewNode(std::move(n));
		}
		// Only the look-ahead openers are taken here; "(?:" and plain groups go through Atom to
		// Group.
		if (c == '(' && _i + 2 < _t.size() && _t[_i + 1] == '?' && (_t[_i + 2] == '=' || _t[_i + 2] == '!')) {
			n.kind = Kind::Look;
			n.flag = _t[_i + 2] == '!';
			_i += 3;
			_nfa.hasLookahead = true;
			const auto body = Enclosed(depth);
			if (!body)
				return std::nullopt;
			n.kids.push_back(*body);
			return NewNode(std::move(n));  // no quantifier may follow an assertion
		}
		auto atom = Atom(depth);
		if (!atom)
			return std::nullopt;
		return Quantifiers(*atom);
	}

	// A group's disjunction and its ')'.
	std::optional<std::uint32_t> Parser::Enclosed(std::size_t depth)
	{
		// Checked before recursing, since this is what bounds the call stack. Look-aheads and
		// "(?:" groups count as well as capturing ones; the 257th level is refused.
		if (depth + 1 > kMaxDepth)
			return Refuse(Refusal::TooDeep);
		const auto body = Disjunction(depth + 1);
		if (!body)
			return std::nullopt;
		if (AtEnd() || _t[_i] != ')')
			return Refuse(Refusal::Syntax);
		++_i;
		return body;
	}

	// Term has made sure that a character is left. It is consumed before the dispatch, so Escape,
	// Bracket and Group all start just past their opening character.
	std::optional<std::uint32_t> Parser::Atom(std::size_t depth)
	{
		const char c = _t[_i++];
		switch (c) {
		case '.': {
			if (!Spend(256))
				return std::nullopt;
			ByteSet s;
			for (int b = 0; b < 256; ++b)
				if (b != '\n' && b != '\r')
					s.Add(static_cast<unsigned char>(b));
			return SetNode(s);
		}
		case '\\': return Escape();
		case '[': return Bracket();
		case '(': return Group(depth);
		default: return CharNode(c);  // includes ']', '}' and NUL
		}
	}

	// After its '(': a capturing group, or a "(?:" one.
	std::optional<std::uint32_t> Parser::Group(std::size_t depth)
	{
		Node n;
		if (_i < _t.size() && _t[_i] == '?') {
			if (_i + 1 >= _t.size() || _t[_i + 1] != ':')
				return Refuse(Refusal::Syntax);
			_i += 2;
			return Enclosed(depth);
		}
		n.kind = Kind::Group;
		// Numbered at the '(', before the body is read, so an outer group gets a lower number than
		// the groups inside it.
		n.arg = _tree.groups++;
		_open.push_back(n.arg);
		const auto body = Enclosed(depth);
		if (!body)
			return std::nullopt;
		// Inner groups have popped their own numbers by now, so the last entry is this one. A
		// refusal skips the pop, which is harmless as it ends the whole parse.
		_open.pop_back();
		n.kids.push_back(*body);
		return NewNode(std::move(n));
	}

	// Each quantifier wraps the node before it, so "a+*" becomes a Star around a Plus. The height
	// cap in NewNode limits how long such a run can get.
	std::optional<std::uint32_t> Parser::Quantifiers(std::uint32_t atom)
	{
		for (;;) {
			if (AtEnd())
				return atom;
			Node n;
			const char c = _t[_i];
			if (c == '*' || c == '+' || c == '?') {
				++_i;
				n.kind = c == '*' ? Kind::Star : c == '+' ? Kind::Plus : Kind::Opt;
			} else if (c == '{') {
				if (const auto refusal = Braces(n); refusal != Refusal::None)
					return Refuse(refusal);
			} else {
				return atom;
			}
			if (!AtEnd() && _t[_i] == '?') {
				++_i;
				n.flag = true;
			}
			n.kids.push_back(atom);
			const auto q = NewNode(std::move(n));
			if (!q)
				return std::nullopt;
			atom = *q;
		}
	}

	// "{min}", "{min,}" or "{min,max}" into a counted repetition, or why not.
	Refusal Parser::Braces(Node& n)
	{
		++_i;
		if (AtEnd() || !IsDigit(_t[_i]))
			return Refusal::Syntax;
		const auto min = Number();
		// A digit is known to be there, so none can only mean a number too big for an int.
		if (!min)
			return Refusal::BadBrace;
		n.kind = Kind::Counted;
		n.min = *min;
		n.max = *min;
		if (!AtEnd() && _t[_i] == ',') {
			++_i;
			if (!AtEnd() && IsDigit(_t[_i])) {
				const auto max = Number();
				if (!max)
					return Refusal::BadBrace;
				n.max = *max;
			} else {
				// Stands for no upper limit; NodeSize and NewNode test for a negative max.
				n.max = -1;
			}
		}
		if (AtEnd() || _t[_i] != '}')
			return Refusal::Syntax;
		++_i;
		// "{3,2}" is refused here. NodeSize relies on it, as it casts max - min to an unsigned
		// count.
		if (n.max >= 0 && n.max < n.min)
			return Refusal::Syntax;
		return Refusal::None;
	}
}
