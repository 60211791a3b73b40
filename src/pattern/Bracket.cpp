// Bracket expressions: their tokens, their items and ranges, and the byte set they come to.

#include "Parser.h"

#include <algorithm>

namespace Settings::pattern
{
	// The newest character is held in lastChar instead of going into chars, because a '-' after it
	// may make it the low end of a range. In "ab", 'a' moves to chars once 'b' arrives, and
	// Bracket flushes the final one.
	void Parser::BracketParts::PushChar(char c)
	{
		if (last == Last::Char)
			chars.push_back(lastChar);
		last = Last::Char;
		lastChar = c;
	}

	// A class cannot start a range, so nothing is held back. Last::Class lets Range refuse a '-'
	// that follows, unless that '-' ends the bracket.
	void Parser::BracketParts::PushClass()
	{
		if (last == Last::Char)
			chars.push_back(lastChar);
		last = Last::Class;
	}

	// The token at the cursor, without moving it.
	Parser::BracketToken Parser::PeekBracket() const
	{
		BracketToken tok;
		std::size_t at = _i;
		if (at >= _t.size())
			return tok;
		const char c = _t[at++];
		tok.endAt = at;
		if (c == '-') {
			tok.type = BracketToken::Dash;
		} else if (c == ']') {
			tok.type = BracketToken::End;
		} else if (c == '\\') {
			return BracketEscape(at);
		} else if (c == '[' && at < _t.size() && (_t[at] == '.' || _t[at] == ':' || _t[at] == '=')) {
			// For "[:alpha:]" at offset 0, `at` is now 2 and `close` is 7, so the name is the five
			// bytes from 2 and endAt is 9, past the "]".
			const char kind = _t[at++];
			const auto close = _t.find(kind, at);
			if (close == std::string_view::npos || close + 1 >= _t.size() || _t[close + 1] != ']')
				return tok;
			tok.name.assign(_t.substr(at, close - at));
			tok.endAt = close + 2;
			tok.type = kind == '.' ? BracketToken::Collate : kind == ':' ? BracketToken::Class : BracketToken::Equivalence;
		} else if (c == '[' && at >= _t.size()) {
			return tok;
		} else {
			tok.type = BracketToken::Char;
			tok.value = c;
		}
		return tok;
	}

	std::optional<std::uint32_t> Parser::Bracket()
	{
		++_classes;
		// The cursor already stands after the '[', so `open` points at it. EngineBracket needs the
		// text from that byte.
		const std::size_t open = _i - 1;
		bool negated = false;
		if (!AtEnd() && _t[_i] == '^') {
			negated = true;
			++_i;
		}
		BracketParts parts;
		// A '-' first is a character of the bracket, not a range.
		auto tok = PeekBracket();
		if (tok.type == BracketToken::Char || tok.type == BracketToken::Dash) {
			parts.last = BracketParts::Last::Char;
			parts.lastChar = tok.type == BracketToken::Char ? tok.value : '-';
			_i = tok.endAt;
		}
		// A ']' straight after the opening or the '^' ends the bracket here and is not taken as a
		// character.
		for (;;) {
			tok = PeekBracket();
			if (tok.type == BracketToken::Error)
				return Refuse(Refusal::Syntax);
			_i = tok.endAt;
			if (tok.type == BracketToken::End)
				break;
			const auto item = BracketItem(tok, parts);
			if (item == Item::Refused)
				return std::nullopt;
			// Range has already consumed the ']' in this case, so reading another token would run
			// into the pattern after the bracket.
			if (item == Item::Closed)
				break;
		}
		// The character still held back goes in now. After a range `last` is None, so its low end
		// is not added a second time.
		if (parts.last == BracketParts::Last::Char)
			parts.chars.push_back(parts.lastChar);

		// The charge depends on which path computes the set and comes first, so when Spend fails
		// neither path runs.
		if (!Spend(parts.byEngine ? kEngineBracketSteps : kClassSteps))
			return std::nullopt;
		if (!parts.byEngine)
			return SetNode(ClassBracket(parts, negated));
		const auto set = EngineBracket(open);
		if (!set)
			return Refuse(Refusal::Syntax);
		return SetNode(*set);
	}

	// One token of a bracket's body, past the cursor already.
	Parser::Item Parser::BracketItem(const BracketToken& tok, BracketParts& parts)
	{
		const auto refuse = [this] {
			Refuse(Refusal::Syntax);
			return Item::Refused;
		};
		switch (tok.type) {
		case BracketToken::Collate: {
			const auto symbol = _traits.lookup_collatename(tok.name.data(), tok.name.data() + tok.name.size());
			if (symbol.empty())
				return refuse();
			// From here on the parts serve to check the syntax, and the bytes themselves come from
			// EngineBracket. A one-character symbol is still pushed as a character, so it can
			// begin a range.
			parts.byEngine = true;
			if (symbol.size() == 1)
				parts.PushChar(symbol[0]);
			else
				parts.PushClass();
			return Item::Next;
		}
		case BracketToken::Equivalence: {
			const auto symbol = _traits.lookup_collatename(tok.name.data(), tok.name.data() + tok.name.size());
			if (symbol.empty())
				return refuse();
			parts.byEngine = true;
			parts.PushClass();
			return Item::Next;
		}
		case BracketToken::Class: {
			const auto mask = _traits.lookup_classname(tok.name.data(), tok.name.data() + tok.name.size());
			// An empty mask means the traits do not know the name.
			if (mask == Traits::char_class_type{})
				return refuse();
			parts.PushClass();
			parts.classes |= mask;
			return Item::Next;
		}
		case BracketToken::Char: parts.PushChar(tok.value); return Item::Next;
		case BracketToken::Quoted: {
			parts.PushClass();
			const char lower = _ctype.tolower(tok.value);
			const auto mask = _traits.lookup_classname(&lower, &lower + 1);
			// Positive masks can be merged, but negated ones must stay apart. In "[\D\S]" the byte
			// '5' belongs because it is not a space; testing it against one merged digit-or-space
			// mask would leave it out.
			if (_ctype.is(std::ctype_base::upper, tok.value))
				parts.negatedClasses.push_back(mask);
			else
				parts.classes |= mask;
			return Item::Next;
		}
		case BracketToken::Dash: return Range(parts);
		default: return refuse();
		}
	}

	// After a '-': the bracket's last character, a range from the character before, or a
	// character of its own.
	Parser::Item Parser::Range(BracketParts& parts)
	{
		const auto next = PeekBracket();
		// This test has to precede the class check below: "[\d-]" is accepted with a literal '-',
		// while "[\d-z]" is refused.
		if (next.type == BracketToken::End) {
			_i = next.endAt;
			parts.PushChar('-');
			return Item::Closed;
		}
		if (parts.last == BracketParts::Last::Class) {
			Refuse(Refusal::Syntax);
			return Item::Refused;
		}
		// `last` is None here after a completed range. In "[a-c-e]" the second '-' becomes a
		// character, and 'e' is left for the next turn of the loop.
		if (parts.last != BracketParts::Last::Char) {
			parts.PushChar('-');
			return Item::Next;
		}
		if (next.type != BracketToken::Char && next.type != BracketToken::Dash) {
			Refuse(Refusal::Syntax);
			return Item::Refused;
		}
		// A '-' can itself be the upper end: "[+--]" is the range from '+' (43) to '-' (45).
		const char hi = next.type == BracketToken::Char ? next.value : '-';
		// Compared as plain char, just as ClassBracket tests membership. Equal ends pass and give
		// a range of one byte; "z-a" is refused.
		if (parts.lastChar > hi) {
			Refuse(Refusal::Syntax);
			return Item::Refused;
		}
		parts.ranges.emplace_back(parts.lastChar, hi);
		// The upper end is used up and must not start another range.
		parts.last = BracketParts::Last::None;
		_i = next.endAt;
		return Item::Next;
	}

	ByteSet Parser::ClassBracket(const BracketParts& parts, bool negated) const
	{
		ByteSet set;
		for (int b = 0; b < 256; ++b) {
			const char ch = static_cast<char>(b);
			bool in = std::find(parts.chars.begin(), parts.chars.end(), ch) != parts.chars.end() ||
			          _traits.isctype(ch, parts.classes);
			for (const auto& [lo, hi] : parts.ranges)
				in = in || (lo <= ch && ch <= hi);
			for (const auto m : parts.negatedClasses)
				in = in || !_traits.isctype(ch, m);
			// Negation applies to the finished union of all parts: for "[^a]" the byte 'a' is in
			// and gets dropped, while 'b' is not in and gets added.
			if (in != negated)
				set.Add(static_cast<unsigned char>(b));
		}
		return set;
	}

	// Collating elements and equivalence classes are rare enough to ask the engine itself,
	// byte by byte, with the bracket's text from `open` to the cursor; none when it refuses.
	std::optional<ByteSet> Parser::EngineBracket(std::size_t open) const
	{
		ByteSet set;
		try {
			// The copied text includes any '^' and the closing ']', so the engine applies the
			// negation itself and the result must not be inverted again.
			const std::string text(_t.substr(open, _i - open));
			const std::regex engine(text, std::regex::ECMAScript);
			for (int b = 0; b < 256; ++b) {
				const char ch = static_cast<char>(b);
				if (std::regex_match(&ch, &ch + 1, engine))
					set.Add(static_cast<unsigned char>(b));
			}
		} catch (const std::regex_error&) {
			return std::nullopt;
		}
		return set;
	}
}
