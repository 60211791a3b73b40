// The parser's frame: its budgets, its refusal, and the nodes of the tree, each checked
// against the pattern's state budget and the height cap as it is made.

#include "Parser.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace Settings::pattern
{
	namespace
	{
		// What \b counts as a word character under the traits' locale: 256 classifications, each
		// through the locale's facet, worked out once per locale rather than once per pattern.
		// (A plain static under a mutex: thread-local storage in a library loaded at run time is
		// what the leak checker's thread walk stumbles on.)
		ByteSet WordBytes(const std::regex_traits<char>& traits)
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

		std::uint64_t Mul(std::uint64_t a, std::uint64_t b)
		{
			constexpr auto cap = std::numeric_limits<std::uint64_t>::max() / 4;
			return b != 0 && a > cap / b ? cap : a * b;
		}

		// The states a node becomes, its children's `size` already summed.
		std::uint64_t NodeSize(const Node& n, std::uint64_t size)
		{
			const auto kids = static_cast<std::uint64_t>(n.kids.size());
			switch (n.kind) {
			case Kind::Seq: return std::max<std::uint64_t>(size, 1);
			case Kind::Alt: return size + kids;
			case Kind::Group:
			case Kind::Opt:
			case Kind::Look: return size + 2;
			case Kind::Star:
			case Kind::Plus: return size + 1;
			case Kind::Counted: {
				const auto copies = static_cast<std::uint64_t>(n.min);
				return 2 + Mul(copies, size) +
				       (n.max < 0 ? size + 1 : Mul(static_cast<std::uint64_t>(n.max - n.min), size + 1));
			}
			default: return 1;
			}
		}
	}

	Parser::Parser(std::string_view text, std::uint64_t states, std::uint64_t work, Nfa& nfa) :
		_t(text), _budget(states), _workBudget(work), _nfa(nfa), _ctype(std::use_facet<std::ctype<char>>(_traits.getloc()))
	{
		_nfa.word = WordBytes(_traits);
	}

	bool Parser::Spend(std::uint64_t steps)
	{
		_work += steps;
		if (_work <= _workBudget)
			return true;
		Refuse(Refusal::OverWork);
		return false;
	}

	bool Parser::ReadAll()
	{
		const auto root = Disjunction(0);
		if (!root)
			return false;
		if (_i < _t.size()) {
			Refuse(Refusal::Syntax);  // ')' or a quantifier with nothing before it
			return false;
		}
		_tree.root = *root;
		return true;
	}

	std::nullopt_t Parser::Refuse(Refusal r)
	{
		if (_refusal == Refusal::None)
			_refusal = r;
		return std::nullopt;
	}

	std::optional<std::uint32_t> Parser::NewNode(Node n)
	{
		auto& nodes = _tree.nodes;
		std::uint64_t size = 0;
		std::uint32_t height = 0;
		std::uint32_t unbounded = 0;
		for (const auto k : n.kids) {
			size += nodes[k].size;
			height = std::max(height, nodes[k].height);
			unbounded = std::max(unbounded, nodes[k].unbounded);
		}
		size = NodeSize(n, size);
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
		nodes.push_back(std::move(n));
		return static_cast<std::uint32_t>(nodes.size() - 1);
	}

	std::optional<std::uint32_t> Parser::SetNode(const ByteSet& set)
	{
		auto [it, added] = _setIndex.try_emplace(set.bits, static_cast<std::uint32_t>(_nfa.sets.size()));
		if (added)
			_nfa.sets.push_back(set);
		Node n;
		n.kind = Kind::Set;
		n.arg = it->second;
		return NewNode(std::move(n));
	}

	std::optional<std::uint32_t> Parser::CharNode(char c)
	{
		ByteSet s;
		s.Add(static_cast<unsigned char>(c));
		return SetNode(s);
	}

	// \d \w \s and their capitals, outside a bracket.
	std::optional<std::uint32_t> Parser::ClassNode(char c)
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
}
