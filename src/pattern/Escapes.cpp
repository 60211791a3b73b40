// Escapes: a backslash's meaning outside a bracket (a character, a class, a back-reference)
// and inside one.

#include "Parser.h"

#include <algorithm>

namespace Settings::pattern
{
	// Atom has already consumed the backslash, so _i is on the character after it. Term takes \b
	// and \B before this is reached, which is why neither has a case here.
	std::optional<std::uint32_t> Parser::Escape()
	{
		if (AtEnd())
			return Refuse(Refusal::Syntax);
		const char c = _t[_i++];
		switch (c) {
		case '0': return CharNode('\0');
		case 'f': return CharNode('\f');
		case 'n': return CharNode('\n');
		case 'r': return CharNode('\r');
		case 't': return CharNode('\t');
		case 'v': return CharNode('\v');
		case 'd':
		case 'D':
		case 's':
		case 'S':
		case 'w':
		case 'W': return ClassNode(c);
		case 'c':
			// libstdc++ takes the next character itself, whatever it is.
			if (AtEnd())
				return Refuse(Refusal::Syntax);
			return CharNode(_t[_i++]);
		case 'x':
		case 'u': {
			const auto hex = Hex(c == 'x' ? 2 : 4);
			if (!hex)
				return Refuse(Refusal::Syntax);
			return CharNode(*hex);
		}
		default: break;
		}
		// The switch has taken '0', so this is a group number. Stepping back lets Number read the
		// whole run: "\12" means group 12, not group 1 followed by a '2'.
		if (IsDigit(c)) {
			--_i;
			return Backreference();
		}
		return CharNode(c);
	}

	// The number after a backslash: a group that is closed by now.
	std::optional<std::uint32_t> Parser::Backreference()
	{
		const auto index = Number();
		if (!index)
			return Refuse(Refusal::BadBackref);
		const auto i = static_cast<std::uint32_t>(*index);
		// A group's number stays in _open from its '(' until its ')', so a reference from within
		// the group itself, or to one that opens later, is refused. _open also starts out holding
		// 0, so group 0 can't be referred to.
		if (i >= _tree.groups || std::find(_open.begin(), _open.end(), i) != _open.end())
			return Refuse(Refusal::Syntax);
		_nfa.hasBackref = true;
		Node n;
		n.kind = Kind::Backref;
		n.arg = i;
		return NewNode(std::move(n));
	}

	// Needs exactly `digits` hex digits from _i on; a shorter run gives none, and Escape turns
	// that into a syntax refusal.
	std::optional<char> Parser::Hex(int digits)
	{
		int v = 0;
		for (int k = 0; k < digits; ++k) {
			if (AtEnd() || !IsXDigit(_t[_i]))
				return std::nullopt;
			// For "41" v goes 0, 4, then 4 * 16 + 1 = 65, which is 'A'.
			v = v * 16 + _traits.value(_t[_i++], 16);
		}
		// Four digits can exceed a byte; the cast keeps the low eight bits, so 0141 gives 0x41.
		return static_cast<char>(v);
	}

	// One escape inside a bracket; `at` is past the backslash.
	Parser::BracketToken Parser::BracketEscape(std::size_t at) const
	{
		// A new token is an Error, which is what a backslash at the end of the text returns. The
		// method is const and leaves _i alone: the position after the escape travels in endAt.
		BracketToken tok;
		if (at >= _t.size())
			return tok;
		const char c = _t[at++];
		// Right for the one-letter escapes; the c, x and u cases move it further once they have
		// read their operands.
		tok.endAt = at;
		tok.type = BracketToken::Char;
		switch (c) {
		case '0': tok.value = '\0'; return tok;
		// Backspace here, whereas Term reads the same letter outside a bracket as a word boundary.
		case 'b': tok.value = '\b'; return tok;
		case 'f': tok.value = '\f'; return tok;
		case 'n': tok.value = '\n'; return tok;
		case 'r': tok.value = '\r'; return tok;
		case 't': tok.value = '\t'; return tok;
		case 'v': tok.value = '\v'; return tok;
		case 'B': tok.type = BracketToken::Error; return tok;
		case 'd':
		case 'D':
		case 's':
		case 'S':
		case 'w':
		case 'W':
			tok.type = BracketToken::Quoted;
			tok.value = c;
			return tok;
		case 'c':
			if (at >= _t.size()) {
				tok.type = BracketToken::Error;
				return tok;
			}
			tok.value = _t[at];
			tok.endAt = at + 1;
			return tok;
		case 'x':
		case 'u': {
			int v = 0;
			const int digits = c == 'x' ? 2 : 4;
			for (int k = 0; k < digits; ++k, ++at) {
				if (at >= _t.size() || !IsXDigit(_t[at])) {
					tok.type = BracketToken::Error;
					return tok;
				}
				v = v * 16 + _traits.value(_t[at], 16);
			}
			tok.value = static_cast<char>(v);
			tok.endAt = at;
			return tok;
		}
		default: break;
		}
		if (IsDigit(c))
			tok.type = BracketToken::Error;  // a back-reference has no place here
		tok.value = c;
		return tok;
	}
}
