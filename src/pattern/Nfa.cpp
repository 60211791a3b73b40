// The pattern reader. It follows libstdc++'s ECMAScript scanner and compiler
// token for token (bits/regex_scanner.tcc, bits/regex_compiler.tcc of GCC 12),
// so that a text means here what it means to std::regex; where std::regex would
// throw, the reader says only "syntax" and std::regex gives the message. Bytes
// are classified with the same regex_traits and locale std::regex uses.

#include "Nfa.h"

#include <algorithm>
#include <limits>
#include <locale>
#include <map>
#include <mutex>
#include <regex>

namespace Settings::pattern
{
	namespace
	{
		// AST depth the emitter may recurse through (groups, sequences, stacked quantifiers).
		constexpr std::uint32_t kMaxHeight = 4 * kMaxDepth;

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

		using Traits = std::regex_traits<char>;

		// What \b counts as a word character under the traits' locale: 256 classifications, each
		// through the locale's facet, worked out once per locale rather than once per pattern.
		// (A plain static under a mutex: thread-local storage in a library loaded at run time is
		// what the leak checker's thread walk stumbles on.)
		ByteSet WordBytes(const Traits& traits)
		{
			static std::mutex mutex;
			static std::optional<std::pair<std::locale, ByteSet>> cached;
			const auto locale = traits.getloc();
			const std::lock_guard lock(mutex);
			if (!cached || !(cached->first == locale)) {
				const char w = 'w';
				const auto word = traits.lookup_classname(&w, &w + 1);
				ByteSet set;
				for (int b = 0; b < 256; ++b)
					if (traits.isctype(static_cast<char>(b), word))
						set.Add(static_cast<unsigned char>(b));
				cached.emplace(locale, set);
			}
			return cached->second;
		}

		struct BracketToken
		{
			enum Type : std::uint8_t
			{
				Error,
				Dash,
				End,
				Char,
				Class,
				Quoted,
				Collate,
				Equivalence,
			} type{ Error };
			char value{ 0 };
			std::string name;
			std::size_t endAt{ 0 };
		};

		class Reader
		{
		public:
			Reader(std::string_view text, std::uint64_t budget, std::uint64_t workBudget, Nfa& nfa) :
				_t(text), _budget(budget), _workBudget(workBudget), _nfa(nfa),
				_ctype(std::use_facet<std::ctype<char>>(_traits.getloc()))
			{
				_nfa.word = WordBytes(_traits);
			}

			[[nodiscard]] Refusal refusal() const noexcept { return _refusal; }
			[[nodiscard]] std::uint64_t work() const noexcept { return _work; }
			[[nodiscard]] std::uint64_t classes() const noexcept { return _classes; }
			[[nodiscard]] std::uint64_t chains() const noexcept { return _chains; }
			[[nodiscard]] std::uint64_t nesting() const noexcept { return _nesting; }

			// Pays `steps` from the work budget; false, with the refusal, past it.
			bool Spend(std::uint64_t steps)
			{
				_work += steps;
				if (_work <= _workBudget)
					return true;
				Refuse(Refusal::OverWork);
				return false;
			}

			// The whole text; the root node, or none with the refusal set.
			std::optional<std::uint32_t> ReadAll()
			{
				const auto root = Disjunction(0);
				if (!root)
					return std::nullopt;
				if (_i < _t.size())
					return Refuse(Refusal::Syntax);  // ')' or a quantifier with nothing before it
				return root;
			}

			void Emit(std::uint32_t root)
			{
				auto& s = _nfa.states;
				s.reserve(static_cast<std::size_t>(_nodes[root].size) + 8);
				const auto begin = Add({ Op::GroupBegin });
				const auto f = EmitNode(root);
				const auto end = Add({ Op::GroupEnd });
				const auto accept = Add({ Op::Accept });
				s[begin].next = f.start;
				s[f.end].next = end;
				s[end].next = accept;
				_nfa.start = begin;
				_nfa.groups = _groups;
				_nfa.unboundedNesting = _nodes[root].unbounded;
				EliminateDummies();
			}

		private:
			struct Frag
			{
				std::uint32_t start;
				std::uint32_t end;  // its `next` is open
			};

			std::nullopt_t Refuse(Refusal r)
			{
				if (_refusal == Refusal::None)
					_refusal = r;
				return std::nullopt;
			}

			[[nodiscard]] bool AtEnd() const noexcept { return _i >= _t.size(); }
			[[nodiscard]] bool IsDigit(char c) const { return _ctype.is(std::ctype_base::digit, c); }
			[[nodiscard]] bool IsXDigit(char c) const { return _ctype.is(std::ctype_base::xdigit, c); }

			static std::uint64_t Mul(std::uint64_t a, std::uint64_t b)
			{
				constexpr auto cap = std::numeric_limits<std::uint64_t>::max() / 4;
				return b != 0 && a > cap / b ? cap : a * b;
			}

			std::optional<std::uint32_t> NewNode(Node n)
			{
				std::uint64_t size = 0;
				std::uint32_t height = 0;
				std::uint32_t unbounded = 0;
				for (const auto k : n.kids) {
					size += _nodes[k].size;
					height = std::max(height, _nodes[k].height);
					unbounded = std::max(unbounded, _nodes[k].unbounded);
				}
				const auto kids = static_cast<std::uint64_t>(n.kids.size());
				switch (n.kind) {
				case Kind::Seq: size = std::max<std::uint64_t>(size, 1); break;
				case Kind::Alt: size += kids; break;
				case Kind::Group:
				case Kind::Opt:
				case Kind::Look: size += 2; break;
				case Kind::Star:
				case Kind::Plus: size += 1; break;
				case Kind::Counted: {
					const auto copies = static_cast<std::uint64_t>(n.min);
					size = 2 + Mul(copies, size) +
					       (n.max < 0 ? size + 1 : Mul(static_cast<std::uint64_t>(n.max - n.min), size + 1));
					break;
				}
				default: size = 1; break;
				}
				const bool isUnbounded = n.kind == Kind::Star || n.kind == Kind::Plus || (n.kind == Kind::Counted && n.max < 0);
				if (isUnbounded) {
					++unbounded;
					++_nfa.unboundedRepeats;
				}
				n.size = size;
				n.height = height + 1;
				n.unbounded = unbounded;
				if (size > _budget)
					return Refuse(Refusal::TooLarge);
				if (n.height > kMaxHeight)
					return Refuse(Refusal::TooDeep);
				_nodes.push_back(std::move(n));
				return static_cast<std::uint32_t>(_nodes.size() - 1);
			}

			std::optional<std::uint32_t> SetNode(const ByteSet& set)
			{
				auto [it, added] = _setIndex.try_emplace(set.bits, static_cast<std::uint32_t>(_nfa.sets.size()));
				if (added)
					_nfa.sets.push_back(set);
				Node n;
				n.kind = Kind::Set;
				n.arg = it->second;
				return NewNode(std::move(n));
			}

			std::optional<std::uint32_t> CharNode(char c)
			{
				ByteSet s;
				s.Add(static_cast<unsigned char>(c));
				return SetNode(s);
			}

			// \d \w \s and their capitals, outside a bracket.
			std::optional<std::uint32_t> ClassNode(char c)
			{
				++_classes;
				if (!Spend(kClassSteps))
					return std::nullopt;
				const char lower = _ctype.tolower(c);
				const auto mask = _traits.lookup_classname(&lower, &lower + 1);
				const bool negated = _ctype.is(std::ctype_base::upper, c);
				ByteSet s;
				for (int b = 0; b < 256; ++b)
					if (_traits.isctype(static_cast<char>(b), mask) != negated)
						s.Add(static_cast<unsigned char>(b));
				return SetNode(s);
			}

			// A decimal run as libstdc++ reads it; none when it does not fit an int (libstdc++
			// would overflow or truncate it).
			std::optional<int> Number()
			{
				long long v = 0;
				bool fits = true;
				for (; !AtEnd() && IsDigit(_t[_i]); ++_i) {
					v = v * 10 + (_t[_i] - '0');
					if (v > std::numeric_limits<int>::max()) {
						fits = false;
						v = 0;
					}
				}
				if (!fits)
					return std::nullopt;
				return static_cast<int>(v);
			}

			std::optional<std::uint32_t> Disjunction(std::size_t depth)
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
				_chains += static_cast<std::uint64_t>(alternatives.size()) * alternatives.size();
				_nesting += static_cast<std::uint64_t>(alternatives.size()) * depth;
				Node n;
				n.kind = Kind::Alt;
				n.kids = std::move(alternatives);
				return NewNode(std::move(n));
			}

			std::optional<std::uint32_t> Alternative(std::size_t depth)
			{
				Node seq;
				seq.kind = Kind::Seq;
				for (;;) {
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
				if (seq.kids.empty()) {
					Node empty;
					return NewNode(std::move(empty));
				}
				if (seq.kids.size() == 1)
					return seq.kids.front();
				return NewNode(std::move(seq));
			}

			// `none`: the next token starts no term (the end, '|', ')' or a quantifier).
			std::optional<std::uint32_t> Term(std::size_t depth, bool& none)
			{
				if (AtEnd()) {
					none = true;
					return std::nullopt;
				}
				const char c = _t[_i];
				Node n;
				switch (c) {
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
				if (c == '\\' && _i + 1 < _t.size() && (_t[_i + 1] == 'b' || _t[_i + 1] == 'B')) {
					_i += 2;
					n.kind = Kind::Word;
					n.flag = _t[_i - 1] == 'B';
					_nfa.hasWordBoundary = true;
					return NewNode(std::move(n));
				}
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
			std::optional<std::uint32_t> Enclosed(std::size_t depth)
			{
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

			std::optional<std::uint32_t> Atom(std::size_t depth)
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
				case '(': {
					Node n;
					if (_i < _t.size() && _t[_i] == '?') {
						if (_i + 1 >= _t.size() || _t[_i + 1] != ':')
							return Refuse(Refusal::Syntax);
						_i += 2;
						return Enclosed(depth);
					}
					n.kind = Kind::Group;
					n.arg = _groups++;
					_open.push_back(n.arg);
					const auto body = Enclosed(depth);
					if (!body)
						return std::nullopt;
					_open.pop_back();
					n.kids.push_back(*body);
					return NewNode(std::move(n));
				}
				default: return CharNode(c);  // includes ']', '}' and NUL
				}
			}

			std::optional<std::uint32_t> Escape()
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
				if (IsDigit(c)) {
					--_i;
					const auto index = Number();
					if (!index)
						return Refuse(Refusal::BadBackref);
					const auto i = static_cast<std::uint32_t>(*index);
					if (i >= _groups || std::find(_open.begin(), _open.end(), i) != _open.end())
						return Refuse(Refusal::Syntax);
					_nfa.hasBackref = true;
					Node n;
					n.kind = Kind::Backref;
					n.arg = i;
					return NewNode(std::move(n));
				}
				return CharNode(c);
			}

			std::optional<char> Hex(int digits)
			{
				int v = 0;
				for (int k = 0; k < digits; ++k) {
					if (AtEnd() || !IsXDigit(_t[_i]))
						return std::nullopt;
					v = v * 16 + _traits.value(_t[_i++], 16);
				}
				return static_cast<char>(v);
			}

			std::optional<std::uint32_t> Quantifiers(std::uint32_t atom)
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
						++_i;
						if (AtEnd() || !IsDigit(_t[_i]))
							return Refuse(Refusal::Syntax);
						const auto min = Number();
						if (!min)
							return Refuse(Refusal::BadBrace);
						n.kind = Kind::Counted;
						n.min = *min;
						n.max = *min;
						if (!AtEnd() && _t[_i] == ',') {
							++_i;
							if (!AtEnd() && IsDigit(_t[_i])) {
								const auto max = Number();
								if (!max)
									return Refuse(Refusal::BadBrace);
								n.max = *max;
							} else {
								n.max = -1;
							}
						}
						if (AtEnd() || _t[_i] != '}')
							return Refuse(Refusal::Syntax);
						++_i;
						if (n.max >= 0 && n.max < n.min)
							return Refuse(Refusal::Syntax);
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

			// ---- bracket expressions ----

			// One escape inside a bracket; `at` is past the backslash.
			BracketToken BracketEscape(std::size_t at) const
			{
				BracketToken tok;
				if (at >= _t.size())
					return tok;
				const char c = _t[at++];
				tok.endAt = at;
				tok.type = BracketToken::Char;
				switch (c) {
				case '0': tok.value = '\0'; return tok;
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

			BracketToken PeekBracket() const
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

			std::optional<std::uint32_t> Bracket()
			{
				++_classes;
				const std::size_t open = _i - 1;
				bool negated = false;
				if (!AtEnd() && _t[_i] == '^') {
					negated = true;
					++_i;
				}
				std::vector<char> chars;
				std::vector<std::pair<char, char>> ranges;
				Traits::char_class_type classes{};
				std::vector<Traits::char_class_type> negatedClasses;
				bool byEngine = false;  // collating elements and equivalence classes

				enum class Last : std::uint8_t { None, Char, Class };
				Last last = Last::None;
				char lastChar = 0;
				const auto pushChar = [&](char c) {
					if (last == Last::Char)
						chars.push_back(lastChar);
					last = Last::Char;
					lastChar = c;
				};
				const auto pushClass = [&] {
					if (last == Last::Char)
						chars.push_back(lastChar);
					last = Last::Class;
				};

				auto tok = PeekBracket();
				if (tok.type == BracketToken::Char || tok.type == BracketToken::Dash) {
					last = Last::Char;
					lastChar = tok.type == BracketToken::Char ? tok.value : '-';
					_i = tok.endAt;
				}
				for (;;) {
					tok = PeekBracket();
					if (tok.type == BracketToken::Error)
						return Refuse(Refusal::Syntax);
					_i = tok.endAt;
					if (tok.type == BracketToken::End)
						break;
					switch (tok.type) {
					case BracketToken::Collate: {
						const auto symbol = _traits.lookup_collatename(tok.name.data(), tok.name.data() + tok.name.size());
						if (symbol.empty())
							return Refuse(Refusal::Syntax);
						byEngine = true;
						if (symbol.size() == 1)
							pushChar(symbol[0]);
						else
							pushClass();
						break;
					}
					case BracketToken::Equivalence: {
						const auto symbol = _traits.lookup_collatename(tok.name.data(), tok.name.data() + tok.name.size());
						if (symbol.empty())
							return Refuse(Refusal::Syntax);
						byEngine = true;
						pushClass();
						break;
					}
					case BracketToken::Class: {
						const auto mask = _traits.lookup_classname(tok.name.data(), tok.name.data() + tok.name.size());
						if (mask == Traits::char_class_type{})
							return Refuse(Refusal::Syntax);
						pushClass();
						classes |= mask;
						break;
					}
					case BracketToken::Char: pushChar(tok.value); break;
					case BracketToken::Quoted: {
						pushClass();
						const char lower = _ctype.tolower(tok.value);
						const auto mask = _traits.lookup_classname(&lower, &lower + 1);
						if (_ctype.is(std::ctype_base::upper, tok.value))
							negatedClasses.push_back(mask);
						else
							classes |= mask;
						break;
					}
					case BracketToken::Dash: {
						const auto next = PeekBracket();
						if (next.type == BracketToken::End) {
							_i = next.endAt;
							pushChar('-');
							goto done;
						}
						if (last == Last::Class)
							return Refuse(Refusal::Syntax);
						if (last == Last::Char) {
							if (next.type != BracketToken::Char && next.type != BracketToken::Dash)
								return Refuse(Refusal::Syntax);
							const char hi = next.type == BracketToken::Char ? next.value : '-';
							if (lastChar > hi)
								return Refuse(Refusal::Syntax);
							ranges.emplace_back(lastChar, hi);
							last = Last::None;
							_i = next.endAt;
						} else {
							pushChar('-');
						}
						break;
					}
					default: return Refuse(Refusal::Syntax);
					}
				}
			done:
				if (last == Last::Char)
					chars.push_back(lastChar);

				if (!Spend(byEngine ? kEngineBracketSteps : kClassSteps))
					return std::nullopt;
				ByteSet set;
				if (byEngine) {
					// Rare enough to ask the engine itself, byte by byte.
					try {
						const std::string text(_t.substr(open, _i - open));
						const std::regex engine(text, std::regex::ECMAScript);
						for (int b = 0; b < 256; ++b) {
							const char ch = static_cast<char>(b);
							if (std::regex_match(&ch, &ch + 1, engine))
								set.Add(static_cast<unsigned char>(b));
						}
					} catch (const std::regex_error&) {
						return Refuse(Refusal::Syntax);
					}
				} else {
					for (int b = 0; b < 256; ++b) {
						const char ch = static_cast<char>(b);
						bool in = std::find(chars.begin(), chars.end(), ch) != chars.end() ||
						          _traits.isctype(ch, classes);
						for (const auto& [lo, hi] : ranges)
							in = in || (lo <= ch && ch <= hi);
						for (const auto m : negatedClasses)
							in = in || !_traits.isctype(ch, m);
						if (in != negated)
							set.Add(static_cast<unsigned char>(b));
					}
				}
				return SetNode(set);
			}

			// ---- emission: the states std::regex builds for each node ----

			std::uint32_t Add(State s)
			{
				_nfa.states.push_back(s);
				return static_cast<std::uint32_t>(_nfa.states.size() - 1);
			}

			Frag Single(Op op, bool negated = false, std::uint32_t arg = 0)
			{
				const auto s = Add({ op, negated, 0, 0, arg });
				return { s, s };
			}

			Frag EmitNode(std::uint32_t id)
			{
				auto& s = _nfa.states;
				const Node& n = _nodes[id];
				switch (n.kind) {
				case Kind::Empty: return Single(Op::Dummy);
				case Kind::Set: return Single(Op::Match, false, n.arg);
				case Kind::LineBegin: return Single(Op::LineBegin);
				case Kind::LineEnd: return Single(Op::LineEnd);
				case Kind::Word: return Single(Op::WordBoundary, n.flag);
				case Kind::Backref: return Single(Op::Backref, false, n.arg);
				case Kind::Seq: {
					Frag f = EmitNode(n.kids.front());
					for (std::size_t k = 1; k < n.kids.size(); ++k) {
						const auto g = EmitNode(n.kids[k]);
						s[f.end].next = g.start;
						f.end = g.end;
					}
					return f;
				}
				case Kind::Alt: {
					const auto end = Add({ Op::Dummy });
					std::uint32_t start = 0;
					std::uint32_t previous = 0;
					for (std::size_t k = 0; k < n.kids.size(); ++k) {
						const bool lastKid = k + 1 == n.kids.size();
						const auto choice = lastKid ? 0 : Add({ Op::Alternative });
						const auto f = EmitNode(n.kids[k]);
						s[f.end].next = end;
						const auto entry = lastKid ? f.start : choice;
						if (!lastKid)
							s[choice].alt = f.start;
						if (k == 0)
							start = entry;
						else
							s[previous].next = entry;
						previous = choice;
					}
					return { start, end };
				}
				case Kind::Group: {
					const auto begin = Add({ Op::GroupBegin, false, 0, 0, n.arg });
					const auto f = EmitNode(n.kids.front());
					const auto end = Add({ Op::GroupEnd, false, 0, 0, n.arg });
					s[begin].next = f.start;
					s[f.end].next = end;
					return { begin, end };
				}
				case Kind::Look: {
					const auto look = Add({ Op::Lookahead, n.flag });
					const auto f = EmitNode(n.kids.front());
					const auto accept = Add({ Op::Accept });
					s[f.end].next = accept;
					s[look].alt = f.start;
					return { look, look };
				}
				case Kind::Star: {
					const auto r = Repeat(n.flag);
					const auto f = EmitNode(n.kids.front());
					s[r].alt = f.start;
					s[f.end].next = r;
					return { r, r };
				}
				case Kind::Plus: {
					const auto f = EmitNode(n.kids.front());
					const auto r = Repeat(n.flag);
					s[r].alt = f.start;
					s[f.end].next = r;
					return { f.start, r };
				}
				case Kind::Opt: {
					const auto r = Repeat(n.flag);
					const auto f = EmitNode(n.kids.front());
					const auto end = Add({ Op::Dummy });
					s[r].alt = f.start;
					s[f.end].next = end;
					s[r].next = end;
					return { r, end };
				}
				case Kind::Counted: {
					const auto start = Add({ Op::Dummy });
					auto current = start;
					for (std::int64_t k = 0; k < n.min; ++k) {
						const auto f = EmitNode(n.kids.front());
						s[current].next = f.start;
						current = f.end;
					}
					if (n.max < 0) {
						const auto f = EmitNode(n.kids.front());
						const auto r = Repeat(n.flag);
						s[r].alt = f.start;
						s[f.end].next = r;
						s[current].next = r;
						return { start, r };
					}
					const auto end = Add({ Op::Dummy });
					for (std::int64_t k = n.min; k < n.max; ++k) {
						const auto r = Repeat(n.flag);
						const auto f = EmitNode(n.kids.front());
						s[r].alt = f.start;
						s[r].next = end;
						s[current].next = r;
						current = f.end;
					}
					s[current].next = end;
					return { start, end };
				}
				}
				return Single(Op::Dummy);
			}

			std::uint32_t Repeat(bool lazy) { return Add({ Op::Repeat, lazy, 0, 0, _nfa.repeats++ }); }

			void EliminateDummies()
			{
				auto& s = _nfa.states;
				const auto resolve = [&](std::uint32_t x) {
					for (std::size_t guard = 0; s[x].op == Op::Dummy && guard < s.size(); ++guard)
						x = s[x].next;
					return x;
				};
				for (auto& state : s) {
					if (state.op == Op::Dummy || state.op == Op::Accept)
						continue;
					state.next = resolve(state.next);
					if (state.op == Op::Alternative || state.op == Op::Repeat || state.op == Op::Lookahead)
						state.alt = resolve(state.alt);
				}
				_nfa.start = resolve(_nfa.start);
			}

			std::string_view _t;
			std::size_t _i{ 0 };
			std::uint64_t _budget;
			std::uint64_t _workBudget;
			std::uint64_t _work{ 0 };
			std::uint64_t _classes{ 0 };
			std::uint64_t _chains{ 0 };
			std::uint64_t _nesting{ 0 };
			Nfa& _nfa;
			Traits _traits;
			const std::ctype<char>& _ctype;
			std::vector<Node> _nodes;
			std::map<std::array<std::uint64_t, 4>, std::uint32_t> _setIndex;
			std::uint32_t _groups{ 1 };  // the whole match is group 0
			std::vector<std::uint32_t> _open{ 0 };
			Refusal _refusal{ Refusal::None };
		};
	}

	ReadResult Read(std::string_view text, std::uint64_t states, std::uint64_t work)
	{
		ReadResult r;
		if (text.size() > kMaxLength) {
			r.refusal = Refusal::TooLong;
			return r;
		}
		Nfa nfa;
		Reader reader(text, std::min(states, kMaxStates), work, nfa);
		const auto finish = [&] {
			r.work = reader.work();
			r.classes = reader.classes();
			r.chains = reader.chains();
			r.nesting = reader.nesting();
		};
		const auto root = reader.Spend(text.size()) ? reader.ReadAll() : std::nullopt;
		if (!root) {
			r.refusal = reader.refusal() == Refusal::None ? Refusal::Syntax : reader.refusal();
			finish();
			return r;
		}
		reader.Emit(*root);
		// Emitting writes each state once; the budget has room for it, since states are few.
		(void)reader.Spend(nfa.states.size());
		finish();
		r.nfa = std::move(nfa);
		return r;
	}

	std::uint64_t JudgeSteps(const ReadResult& read) noexcept
	{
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
		case Refusal::BadBackref: return std::regex_error(std::regex_constants::error_backref).what();
		case Refusal::BadBrace: return std::regex_error(std::regex_constants::error_badbrace).what();
		case Refusal::OverWork: return "The pattern could not be read within the work budget it was given.";
		case Refusal::Syntax:
		case Refusal::None: break;
		}
		return {};
	}
}
