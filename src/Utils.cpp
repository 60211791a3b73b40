// Patterns and the splitter. The fast shapes are recognised by a small reader
// that accepts only a subset of ECMAScript whose meaning is beyond doubt and
// expands it into alternatives; every other text goes to std::regex, which also
// produces the compile errors.

#include "Utils.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "SKSE/Fatal.h"

namespace Settings
{
	namespace
	{
		// Characters with a meaning of their own outside a bracket expression.
		constexpr std::string_view kSyntaxChars = "^$\\.*+?()[]{}|";
		// More alternatives than this are left to the engine.
		constexpr std::size_t kMaxExpansions = 64;

		[[nodiscard]] bool IsSyntaxChar(char c) noexcept { return c != '\0' && kSyntaxChars.find(c) != std::string_view::npos; }

		// "\c" that ECMAScript reads as the plain character c.
		[[nodiscard]] bool IsIdentityEscape(char c) noexcept { return IsSyntaxChar(c) || c == '/' || c == '-'; }

		[[nodiscard]] bool IsQuantifier(char c) noexcept { return c == '*' || c == '+' || c == '?' || c == '{'; }

		[[nodiscard]] bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
		[[nodiscard]] bool IsLower(char c) noexcept { return c >= 'a' && c <= 'z'; }
		[[nodiscard]] bool IsUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
		[[nodiscard]] bool IsAlnum(char c) noexcept { return IsDigit(c) || IsLower(c) || IsUpper(c); }

		// "." matches every character but the line terminators.
		[[nodiscard]] bool AnyRun(std::string_view text) noexcept
		{
			return text.find_first_of("\n\r") == std::string_view::npos;
		}

		using Texts = std::vector<std::string>;

		// Reads the part of ECMAScript that denotes a finite set of texts: literal
		// characters, identity escapes, simple bracket sets and ranges, groups with
		// alternatives, and "?". At the top level a branch may also start and end
		// with runs of ".*". Anything else stops the reader and the engine takes over.
		class ShapeReader
		{
		public:
			explicit ShapeReader(std::string_view text) : _t(text) {}

			[[nodiscard]] bool ok() const noexcept { return _ok; }
			[[nodiscard]] bool AtEnd() const noexcept { return _i >= _t.size(); }
			[[nodiscard]] char Peek() const noexcept { return _t[_i]; }
			void Skip() noexcept { ++_i; }

			// Consumes a run of ".*"; true when there was one.
			bool AnyRunHere() noexcept
			{
				const auto start = _i;
				while (_i + 1 < _t.size() && _t[_i] == '.' && _t[_i + 1] == '*')
					_i += 2;
				return _i != start;
			}

			// A sequence up to '|', ')' or the end (and, at the top, a closing ".*" run).
			// `consumed` tells whether it read anything.
			Texts Sequence(int depth, bool& consumed)
			{
				Texts acc{ std::string() };
				const auto start = _i;
				while (_ok && !AtEnd()) {
					const char c = Peek();
					if (c == '|' || (c == ')' && depth > 0) || (depth == 0 && ClosingAnyRun()))
						break;
					Texts atom = Atom(depth);
					if (!_ok)
						break;
					if (!AtEnd() && Peek() == '?') {
						Skip();
						atom.emplace_back();
						if (!AtEnd() && IsQuantifier(Peek()))
							return Fail();  // lazy or stacked quantifiers
					} else if (!AtEnd() && IsQuantifier(Peek())) {
						return Fail();
					}
					if (!Product(acc, atom))
						return Fail();
				}
				consumed = _i != start;
				return acc;
			}

		private:
			Texts Fail()
			{
				_ok = false;
				return {};
			}

			// At a run of ".*" that ends the top-level branch.
			[[nodiscard]] bool ClosingAnyRun() const noexcept
			{
				auto j = _i;
				while (j + 1 < _t.size() && _t[j] == '.' && _t[j + 1] == '*')
					j += 2;
				return j != _i && (j == _t.size() || _t[j] == '|');
			}

			Texts Atom(int depth)
			{
				const char c = Peek();
				if (c == '(') {
					Skip();
					if (!AtEnd() && Peek() == '?') {
						if (_i + 1 >= _t.size() || _t[_i + 1] != ':')
							return Fail();  // look-ahead
						_i += 2;
					}
					Texts all;
					for (;;) {
						bool consumed = false;
						auto alternative = Sequence(depth + 1, consumed);
						if (!_ok || !consumed)
							return Fail();  // an empty alternative is left to the engine
						all.insert(all.end(), alternative.begin(), alternative.end());
						if (all.size() > kMaxExpansions)
							return Fail();
						if (AtEnd())
							return Fail();
						if (Peek() == ')')
							break;
						Skip();  // '|'
					}
					Skip();  // ')'
					return all;
				}
				if (c == '[')
					return Bracket();
				if (c == '\\') {
					if (_i + 1 >= _t.size() || !IsIdentityEscape(_t[_i + 1]))
						return Fail();
					_i += 2;
					return { std::string(1, _t[_i - 1]) };
				}
				if (c == '\0' || IsSyntaxChar(c))
					return Fail();
				Skip();
				return { std::string(1, c) };
			}

			// "[...]" of letters, digits, '_' and ' ', with ranges within one kind.
			Texts Bracket()
			{
				Skip();
				Texts chars;
				if (AtEnd() || Peek() == '^' || Peek() == ']')
					return Fail();
				while (!AtEnd() && Peek() != ']') {
					const char lo = Peek();
					if (!IsAlnum(lo) && lo != '_' && lo != ' ')
						return Fail();
					if (_i + 2 < _t.size() && _t[_i + 1] == '-' && _t[_i + 2] != ']') {
						const char hi = _t[_i + 2];
						const bool sameKind = (IsDigit(lo) && IsDigit(hi)) || (IsLower(lo) && IsLower(hi)) ||
						                      (IsUpper(lo) && IsUpper(hi));
						if (!sameKind || hi < lo)
							return Fail();
						for (char ch = lo; ch <= hi; ++ch)
							chars.emplace_back(1, ch);
						_i += 3;
					} else {
						chars.emplace_back(1, lo);
						Skip();
					}
					if (chars.size() > kMaxExpansions)
						return Fail();
				}
				if (AtEnd())
					return Fail();
				Skip();  // ']'
				return chars;
			}

			// acc = every text of acc followed by every text of next.
			static bool Product(Texts& acc, const Texts& next)
			{
				if (acc.size() * next.size() > kMaxExpansions)
					return false;
				Texts out;
				out.reserve(acc.size() * next.size());
				for (const auto& a : acc)
					for (const auto& b : next)
						out.push_back(a + b);
				std::sort(out.begin(), out.end());
				out.erase(std::unique(out.begin(), out.end()), out.end());
				acc = std::move(out);
				return true;
			}

			std::string_view _t;
			std::size_t _i{ 0 };
			bool _ok{ true };
		};
	}

	namespace
	{
#if defined(__GLIBCXX__)
		// True when the decimal run at `at` exceeds a long, as libstdc++ would read it.
		[[nodiscard]] bool DigitsOverflow(std::string_view text, std::size_t& at) noexcept
		{
			constexpr long kMax = std::numeric_limits<long>::max();
			long value = 0;
			bool overflow = false;
			for (; at < text.size() && IsDigit(text[at]); ++at) {
				const long digit = text[at] - '0';
				overflow = overflow || value > (kMax - digit) / 10;
				if (!overflow)
					value = value * 10 + digit;
			}
			return overflow;
		}

		// libstdc++ 12 reads the number of a back-reference ("\12") or of a repeat ("{2,5}")
		// into a long without an overflow check, which is undefined behaviour and can turn a
		// huge count into an accepted small one. Such a number is refused as the engine refuses
		// any bad back-reference or brace.
		void RefuseOverflowingNumbers(std::string_view text)
		{
			bool inBracket = false;
			for (std::size_t i = 0; i < text.size();) {
				const char c = text[i];
				if (c == '\\' && i + 1 < text.size()) {
					std::size_t at = i + 1;
					if (!inBracket && IsDigit(text[at]) && DigitsOverflow(text, at))
						throw std::regex_error(std::regex_constants::error_backref);
					i = std::max(at, i + 2);
				} else if (inBracket) {
					inBracket = c != ']';
					++i;
				} else if (c == '[') {
					inBracket = true;
					++i;
				} else if (c == '{') {
					std::size_t at = i + 1;
					if (DigitsOverflow(text, at))
						throw std::regex_error(std::regex_constants::error_badbrace);
					if (at < text.size() && text[at] == ',' && DigitsOverflow(text, ++at))
						throw std::regex_error(std::regex_constants::error_badbrace);
					i = at;
				} else {
					++i;
				}
			}
		}
#endif

		// libstdc++ matches by backtracking unless told otherwise, which takes exponential time
		// on stacked quantifiers ("a********" against itself runs for seconds) and recurses once
		// per character. Its polynomial mode gives the same whole-text answers without either,
		// but refuses back-references, which keep the backtracking matcher. (MSVC's matcher
		// bounds its own work and throws instead, which Matches takes as no match.)
		std::regex CompileEngine(const std::string& text)
		{
#if defined(__GLIBCXX__)
			RefuseOverflowingNumbers(text);
			try {
				return std::regex(text, std::regex::ECMAScript | std::regex_constants::__polynomial);
			} catch (const std::regex_error& e) {
				if (e.code() != std::regex_constants::error_complexity)
					throw;
			}
#endif
			return std::regex(text, std::regex::ECMAScript);
		}
	}

	Pattern Pattern::Compile(std::string_view text)
	{
		Pattern p;
		p._text.assign(text);
		p._kind = Kind::Branches;
		if (text.empty()) {
			p._branches.push_back(Branch{});  // "" as a regex: only the empty text
			p.IndexLengths();
			return p;
		}

		ShapeReader reader(text);
		bool ok = true;
		while (ok) {
			const bool leading = reader.AnyRunHere();
			bool consumed = false;
			const auto texts = reader.Sequence(0, consumed);
			const bool trailing = reader.AnyRunHere();
			ok = reader.ok() && (reader.AtEnd() || reader.Peek() == '|') && (consumed || leading || trailing) &&
			     p._branches.size() + texts.size() <= kMaxExpansions;
			if (!ok)
				break;
			for (const auto& t : texts) {
				p._branches.push_back(Branch{ static_cast<std::uint32_t>(p._literals.size()),
					static_cast<std::uint32_t>(t.size()), leading, trailing });
				p._literals += t;
			}
			if (reader.AtEnd())
				break;
			reader.Skip();  // '|'
			ok = !reader.AtEnd();  // a trailing '|' is left to the engine
		}
		if (ok) {
			p.IndexLengths();
			return p;
		}

		p._literals.clear();
		p._branches.clear();
		// From the owned copy: libstdc++'s scanner reads one past the end of a pattern that ends
		// in '(', which is harmless only when a terminator is there.
		p._regex = std::make_shared<const std::regex>(CompileEngine(p._text));
		p._kind = Kind::Regex;
		return p;
	}

	void Pattern::IndexLengths() noexcept
	{
		_shortLengths = 0;
		_longTexts = false;
		for (const auto& b : _branches) {
			if (b.leadingAny || b.trailingAny) {
				if (b.size < kIndexedLengths)
					_shortLengths |= ~std::uint64_t{ 0 } << b.size;
				_longTexts = true;
			} else if (b.size < kIndexedLengths) {
				_shortLengths |= std::uint64_t{ 1 } << b.size;
			} else {
				_longTexts = true;
			}
		}
	}

	bool Pattern::MatchesBranch(const Branch& b, std::string_view text) const noexcept
	{
		const std::string_view lit(_literals.data() + b.offset, b.size);
		if (!b.leadingAny && !b.trailingAny)
			return text == lit;
		if (text.size() < lit.size())
			return false;
		if (!b.leadingAny)
			return text.substr(0, lit.size()) == lit && AnyRun(text.substr(lit.size()));
		if (!b.trailingAny)
			return text.substr(text.size() - lit.size()) == lit && AnyRun(text.substr(0, text.size() - lit.size()));

		// ".*lit.*": some occurrence must cover every line terminator of the text.
		const auto first = text.find_first_of("\n\r");
		if (first == std::string_view::npos)
			return text.find(lit) != std::string_view::npos;
		const auto last = text.find_last_of("\n\r");
		for (auto at = text.find(lit); at != std::string_view::npos && at <= first; at = text.find(lit, at + 1))
			if (at + lit.size() > last)
				return true;
		return false;
	}

	bool Pattern::Matches(std::string_view text) const noexcept
	{
		switch (_kind) {
		case Kind::Empty:
			return false;
		case Kind::Branches:
			// Most node names fail most patterns on length alone.
			if (text.size() < kIndexedLengths ? ((_shortLengths >> text.size()) & 1) == 0 : !_longTexts)
				return false;
			return std::any_of(_branches.begin(), _branches.end(),
				[&](const Branch& b) { return MatchesBranch(b, text); });
		case Kind::Regex:
			try {
				return std::regex_match(text.begin(), text.end(), *_regex);
			} catch (...) {
				// The engine's own limits (complexity, stack): no match.
				return false;
			}
		}
		return false;
	}

	std::string PatternErrorMessage(const PatternError& error)
	{
		return fmt::format("Regular expression error: {} is not vaild.\n{}", error.pattern, error.description);
	}

	PatternResult TryCompilePattern(std::string_view text)
	{
		PatternResult r;
		try {
			r.pattern = Pattern::Compile(text);
		} catch (const std::regex_error& e) {
			r.error = PatternError{ std::string(text), e.what() };
		}
		return r;
	}

	PatternResult TryCreateRegex(std::string_view text)
	{
		if (text.empty())
			return {};
		return TryCompilePattern(text);
	}

	Pattern CreateRegex(std::string_view text)
	{
		auto r = TryCreateRegex(text);
		if (r.error)
			SKSE::stl::report_and_fail(PatternErrorMessage(*r.error));
		return std::move(r.pattern);
	}

	std::vector<std::string> Split(std::string_view text, const std::regex& delimiter)
	{
		std::vector<std::string> pieces;
		const char* rest = text.data();
		const char* const end = text.data() + text.size();
		bool matched = false;
		for (std::cregex_iterator it(text.data(), end, delimiter), last; it != last; ++it) {
			matched = true;
			const auto& m = *it;
			pieces.emplace_back(rest, m[0].first);
			rest = m[0].second;
		}
		if (!matched)
			return { std::string(text) };
		if (rest != end)
			pieces.emplace_back(rest, end);
		return pieces;
	}

	std::vector<std::string> Split(std::string_view text, std::string_view delimiter)
	{
		return Split(text, std::regex(delimiter.begin(), delimiter.end(), std::regex::ECMAScript));
	}
}
