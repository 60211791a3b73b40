#pragma once
// The parser: a pattern's text to its syntax tree. It follows libstdc++'s ECMAScript
// scanner and compiler token for token (bits/regex_scanner.tcc, bits/regex_compiler.tcc of
// GCC 12), so that a text means here what it means to std::regex; where std::regex would
// throw, the parser says only "syntax" and std::regex gives the message. Bytes are
// classified with the same regex_traits and locale std::regex uses.
//
// It is linear in the text and recurses only into groups, whose depth is capped; each node
// is checked against the pattern's state budget as it is made, and the parsing itself pays
// from a budget of work steps.

#include <array>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Nfa.h"
#include "Tree.h"

namespace Settings::pattern
{
	class Parser
	{
	public:
		// `states` caps the states of the pattern, `work` the steps the parsing may spend. The
		// byte sets and what the matchers must know of the pattern (back-references,
		// look-aheads, word boundaries, unbounded repetitions) go into `nfa`.
		Parser(std::string_view text, std::uint64_t states, std::uint64_t work, Nfa& nfa);

		[[nodiscard]] Refusal refusal() const noexcept { return _refusal; }
		[[nodiscard]] std::uint64_t work() const noexcept { return _work; }
		[[nodiscard]] std::uint64_t classes() const noexcept { return _classes; }
		[[nodiscard]] std::uint64_t chains() const noexcept { return _chains; }
		[[nodiscard]] std::uint64_t nesting() const noexcept { return _nesting; }
		[[nodiscard]] const Tree& tree() const noexcept { return _tree; }

		// Pays `steps` from the work budget; false, with the refusal, past it.
		bool Spend(std::uint64_t steps);

		// The whole text into the tree; false with the refusal set.
		bool ReadAll();

	private:
		using Traits = std::regex_traits<char>;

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

		// What a bracket holds, as its items are read.
		struct BracketParts
		{
			enum class Last : std::uint8_t
			{
				None,
				Char,
				Class,
			};

			std::vector<char> chars;
			std::vector<std::pair<char, char>> ranges;
			Traits::char_class_type classes{};
			std::vector<Traits::char_class_type> negatedClasses;
			bool byEngine{ false };  // collating elements and equivalence classes
			Last last{ Last::None };
			char lastChar{ 0 };

			// A character waits as `lastChar`, since a '-' after it may make it a range's start.
			void PushChar(char c);
			void PushClass();
		};

		enum class Item : std::uint8_t
		{
			Next,
			Closed,  // a '-' before the ']' closed the bracket
			Refused,
		};

		std::nullopt_t Refuse(Refusal r);

		[[nodiscard]] bool AtEnd() const noexcept { return _i >= _t.size(); }
		[[nodiscard]] bool IsDigit(char c) const { return _ctype.is(std::ctype_base::digit, c); }
		[[nodiscard]] bool IsXDigit(char c) const { return _ctype.is(std::ctype_base::xdigit, c); }

		// Nodes, each checked against the state budget and the height cap as it is made.
		std::optional<std::uint32_t> NewNode(Node n);
		std::optional<std::uint32_t> SetNode(const ByteSet& set);
		std::optional<std::uint32_t> CharNode(char c);
		std::optional<std::uint32_t> ClassNode(char c);

		// The grammar (Parser.cpp).
		std::optional<int> Number();
		std::optional<std::uint32_t> Disjunction(std::size_t depth);
		std::optional<std::uint32_t> Alternative(std::size_t depth);
		std::optional<std::uint32_t> Term(std::size_t depth, bool& none);
		std::optional<std::uint32_t> Enclosed(std::size_t depth);
		std::optional<std::uint32_t> Atom(std::size_t depth);
		std::optional<std::uint32_t> Group(std::size_t depth);
		std::optional<std::uint32_t> Escape();
		std::optional<std::uint32_t> Backreference();
		std::optional<char> Hex(int digits);
		std::optional<std::uint32_t> Quantifiers(std::uint32_t atom);
		Refusal Braces(Node& n);

		// Bracket expressions (Bracket.cpp).
		BracketToken BracketEscape(std::size_t at) const;
		BracketToken PeekBracket() const;
		std::optional<std::uint32_t> Bracket();
		Item BracketItem(const BracketToken& tok, BracketParts& parts);
		Item Range(BracketParts& parts);
		ByteSet ClassBracket(const BracketParts& parts, bool negated) const;
		std::optional<ByteSet> EngineBracket(std::size_t open) const;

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
		Tree _tree;
		std::map<std::array<std::uint64_t, 4>, std::uint32_t> _setIndex;
		std::vector<std::uint32_t> _open{ 0 };  // the groups being read
		Refusal _refusal{ Refusal::None };
	};
}
