// Subset construction. A state of the automaton is the set of pattern states
// reached just after a byte (before their empty moves are followed), with two
// flags: at the start of the text, and whether the byte before was a word
// character. The empty moves are followed per transition, when the next byte,
// or the end of the text, is known; that is what decides ^, $, \b and \B.

#include "Automaton.h"

#include <algorithm>
#include <bit>
#include <map>
#include <utility>

namespace Settings::pattern
{
	namespace
	{
		struct Context
		{
			bool atBegin;
			bool previousWord;
			bool nextWord;
			bool atEnd;
		};

		void Spend(std::uint64_t& work, std::size_t steps) noexcept { work = work > steps ? work - steps : 0; }

		class Closure
		{
		public:
			explicit Closure(const Nfa& nfa) : _nfa(nfa), _stamp(nfa.states.size(), 0) {}

			// The Match states reachable from `seeds` by empty moves under `context`; true when
			// the pattern's end is reachable too (which counts only at the end of the text).
			bool Follow(const std::vector<std::uint32_t>& seeds, Context context, std::vector<std::uint32_t>& matches,
				std::uint64_t& work)
			{
				matches.clear();
				++_generation;
				bool accept = false;
				_stack.assign(seeds.rbegin(), seeds.rend());
				while (!_stack.empty()) {
					const auto x = _stack.back();
					_stack.pop_back();
					if (_stamp[x] == _generation)
						continue;
					_stamp[x] = _generation;
					if (work > 0)
						--work;
					const auto& s = _nfa.states[x];
					switch (s.op) {
					case Op::Match: matches.push_back(x); break;
					case Op::Accept: accept = accept || context.atEnd; break;
					case Op::Alternative:
					case Op::Repeat:
						_stack.push_back(s.next);
						_stack.push_back(s.alt);
						break;
					case Op::GroupBegin:
					case Op::GroupEnd:
					case Op::Dummy: _stack.push_back(s.next); break;
					case Op::LineBegin:
						if (context.atBegin)
							_stack.push_back(s.next);
						break;
					case Op::LineEnd:
						if (context.atEnd)
							_stack.push_back(s.next);
						break;
					case Op::WordBoundary: {
						const bool boundary = context.previousWord != (!context.atEnd && context.nextWord);
						if (boundary != s.negated)
							_stack.push_back(s.next);
						break;
					}
					case Op::Lookahead:
					case Op::Backref: break;  // not built for these
					}
				}
				return accept;
			}

		private:
			const Nfa& _nfa;
			std::vector<std::uint32_t> _stamp;
			std::uint32_t _generation{ 0 };
			std::vector<std::uint32_t> _stack;
		};

		// The lengths of the texts that reach an accepting state: the states reached in exactly
		// n bytes for n up to 30, then every state reachable from those reached in 31.
		std::uint32_t AcceptedLengths(const std::vector<std::uint32_t>& table, std::uint32_t stride,
			const std::vector<std::uint32_t>& accepts, std::uint32_t start)
		{
			const auto states = accepts.size();
			// Past this the walk costs more than a load should spend; every length stays possible.
			if (static_cast<std::uint64_t>(states) * stride > (std::uint64_t{ 1 } << 20))
				return kAnyLength;
			std::vector<char> now(states, 0);
			std::vector<char> next(states, 0);
			now[start] = 1;
			const auto step = [&] {
				std::fill(next.begin(), next.end(), 0);
				for (std::size_t q = 1; q < states; ++q)
					if (now[q])
						for (std::uint32_t c = 0; c < stride; ++c)
							next[(table[q * stride + c] >> 1) / stride] = 1;
				next[0] = 0;
				now.swap(next);
			};
			const auto anyAccepts = [&] {
				for (std::size_t q = 1; q < states; ++q)
					if (now[q] && accepts[q])
						return true;
				return false;
			};
			std::uint32_t lengths = 0;
			for (std::size_t n = 0; n < 31; ++n) {
				if (anyAccepts())
					lengths |= LengthBit(n);
				step();
			}
			// Reachable in 31 or more: a closure from the states at 31.
			std::vector<std::uint32_t> work;
			std::vector<char> seen(states, 0);
			for (std::uint32_t q = 1; q < states; ++q)
				if (now[q]) {
					seen[q] = 1;
					work.push_back(q);
				}
			while (!work.empty()) {
				const auto q = work.back();
				work.pop_back();
				if (accepts[q]) {
					lengths |= LengthBit(31);
					break;
				}
				for (std::uint32_t c = 0; c < stride; ++c) {
					const auto to = (table[static_cast<std::size_t>(q) * stride + c] >> 1) / stride;
					if (to != 0 && !seen[to]) {
						seen[to] = 1;
						work.push_back(to);
					}
				}
			}
			return lengths;
		}

		// The chain of states from the start that each go on by one byte alone and do not
		// accept: every match begins with its bytes. Stops at kMaxPrefix, so a cycle ends too.
		std::size_t LiteralPrefix(const std::vector<std::uint32_t>& table, std::uint32_t stride,
			const std::array<std::uint8_t, 256>& classOf,
			std::uint32_t& entry, std::array<char, kMaxPrefix>& prefix)
		{
			std::vector<std::uint32_t> members(stride, 0);
			std::vector<unsigned char> member(stride, 0);
			for (std::size_t b = 0; b < 256; ++b) {
				++members[classOf[b]];
				member[classOf[b]] = static_cast<unsigned char>(b);
			}
			std::size_t length = 0;
			while (length < kMaxPrefix) {
				const auto row = entry >> 1;
				if ((entry & 1) != 0)
					break;
				std::uint32_t live = 0;
				std::uint32_t only = 0;
				for (std::uint32_t c = 0; c < stride; ++c)
					if (table[row + c] >> 1 != 0) {
						++live;
						only = c;
					}
				if (live != 1 || members[only] != 1)
					break;
				prefix[length++] = static_cast<char>(member[only]);
				entry = table[row + only];
			}
			return length;
		}

		// Bytes that no state tells apart share a class. Each set refines the classes in one pass
		// over the bytes: a class splits by whether the set holds the byte.
		std::pair<std::array<std::uint8_t, 256>, std::vector<unsigned char>> ByteClasses(const Nfa& nfa)
		{
			std::array<std::size_t, 256> cls{};
			std::size_t count = 1;
			const auto refine = [&](const ByteSet& set) {
				constexpr std::size_t kNone = 512;
				std::array<std::size_t, 512> renamed;  // (class, held) -> the new class
				renamed.fill(kNone);
				std::size_t next = 0;
				for (std::size_t b = 0; b < 256; ++b) {
					auto& to = renamed[cls[b] * 2 + (set.Has(static_cast<unsigned char>(b)) ? 1 : 0)];
					if (to == kNone)
						to = next++;
					cls[b] = to;
				}
				count = next;
			};
			for (const auto& set : nfa.sets)
				refine(set);
			if (nfa.hasWordBoundary)
				refine(nfa.word);
			std::array<std::uint8_t, 256> out{};
			std::vector<unsigned char> representative(count, 0);
			std::vector<bool> seen(count, false);
			for (std::size_t b = 0; b < 256; ++b) {
				out[b] = static_cast<std::uint8_t>(cls[b]);
				if (!seen[cls[b]]) {
					seen[cls[b]] = true;
					representative[cls[b]] = static_cast<unsigned char>(b);
				}
			}
			return { out, representative };
		}

		// The automaton's states, each the set of pattern states it stands for with its flags
		// (bit 0 at the start, bit 1 after a word character), found as the rows are filled.
		// Every step is paid from `work`, not only the closures: a state's scan of its matches,
		// the sort of its targets and the look-up of a target set by its contents grow with the
		// pattern's states, and a short pattern of thousands of states made them take seconds.
		class Subsets
		{
		public:
			using Key = std::pair<std::uint8_t, std::vector<std::uint32_t>>;

			Subsets(const Nfa& nfa, const std::vector<unsigned char>& representative, std::uint64_t& work) :
				_nfa(nfa), _representative(representative), _stride(static_cast<std::uint32_t>(representative.size())),
				_work(work), _closure(nfa)
			{
			}

			[[nodiscard]] std::size_t count() const noexcept { return _keys.size(); }
			[[nodiscard]] const std::vector<std::uint32_t>& accepts() const noexcept { return _accepts; }

			// The id of the state of `key`, made when new; none past the state cap. Sets of
			// neighbouring states share long prefixes, so a look-up compares whole sets at each
			// of the map's levels.
			std::optional<std::uint32_t> IdOf(Key key)
			{
				Spend(_work, key.second.size() * (1 + std::bit_width(_ids.size())));
				const auto it = _ids.find(key);
				if (it != _ids.end())
					return it->second;
				if (_keys.size() >= kMaxAutomatonStates)
					return std::nullopt;
				const auto id = static_cast<std::uint32_t>(_keys.size());
				const Context end{ (key.first & 1) != 0, (key.first & 2) != 0, false, true };
				_accepts.push_back(_closure.Follow(key.second, end, _matches, _work) ? 1 : 0);
				_ids.emplace(key, id);
				_keys.push_back(std::move(key));
				return id;
			}

			// The transitions of state `q` into its row of `table`; false when the work or the
			// state cap ran out.
			bool FillRow(std::uint32_t q, std::vector<std::uint32_t>& table)
			{
				const auto flags = _keys[q].first;
				const auto seeds = _keys[q].second;  // a copy: new states grow `_keys`
				Spend(_work, seeds.size());
				std::vector<std::uint32_t> byNextWord[2];
				bool followed[2] = { false, false };
				for (std::uint32_t c = 0; c < _stride; ++c) {
					const unsigned char b = _representative[c];
					const bool nextWord = _nfa.hasWordBoundary && _nfa.word.Has(b);
					if (!followed[nextWord]) {
						const Context context{ (flags & 1) != 0, (flags & 2) != 0, nextWord, false };
						_closure.Follow(seeds, context, byNextWord[nextWord], _work);
						followed[nextWord] = true;
					}
					Spend(_work, 1 + byNextWord[nextWord].size());
					if (_work == 0)
						return false;
					_targets.clear();
					for (const auto m : byNextWord[nextWord])
						if (_nfa.sets[_nfa.states[m].arg].Has(b))
							_targets.push_back(_nfa.states[m].next);
					Spend(_work, _targets.size() * std::bit_width(_targets.size()));
					std::sort(_targets.begin(), _targets.end());
					_targets.erase(std::unique(_targets.begin(), _targets.end()), _targets.end());
					if (_targets.empty())
						continue;  // to the dead state
					const auto next = IdOf(Key{ static_cast<std::uint8_t>(nextWord ? 2 : 0), _targets });
					if (!next)
						return false;
					table[static_cast<std::size_t>(q) * _stride + c] = (*next * _stride) << 1 | _accepts[*next];
				}
				return true;
			}

		private:
			const Nfa& _nfa;
			const std::vector<unsigned char>& _representative;
			std::uint32_t _stride;
			std::uint64_t& _work;
			Closure _closure;
			std::map<Key, std::uint32_t> _ids;
			std::vector<Key> _keys = std::vector<Key>(1);  // 0: the dead state
			std::vector<std::uint32_t> _accepts = std::vector<std::uint32_t>(1, 0);
			std::vector<std::uint32_t> _matches;
			std::vector<std::uint32_t> _targets;
		};
	}

	std::optional<Automaton> Automaton::Build(const Nfa& nfa, std::uint64_t& work)
	{
		if (nfa.hasBackref || nfa.hasLookahead)
			return std::nullopt;
		// Each set is one pass over the bytes.
		Spend(work, (nfa.sets.size() + 1) * 256);
		if (work == 0)
			return std::nullopt;
		Automaton a;
		auto [classOf, representative] = ByteClasses(nfa);
		a._classOf = classOf;
		const auto stride = static_cast<std::uint32_t>(representative.size());

		Subsets subsets(nfa, representative, work);
		const auto start = subsets.IdOf(Subsets::Key{ 1, { nfa.start } });
		a._table.assign(stride, 0);
		for (std::uint32_t q = 1; q < subsets.count(); ++q) {
			if (work == 0)
				return std::nullopt;
			a._table.resize(static_cast<std::size_t>(q + 1) * stride, 0);
			if (!subsets.FillRow(q, a._table))
				return std::nullopt;
		}
		if (!start)
			return std::nullopt;
		const auto& accepts = subsets.accepts();
		const std::uint32_t startEntry = (*start * stride) << 1 | accepts[*start];
		a._states = subsets.count();
		// The lengths walk every state's row 32 times; without the steps for it, every length
		// stays possible, which is always safe.
		const auto lengthSteps = static_cast<std::uint64_t>(subsets.count()) * stride * 32;
		if (lengthSteps < work) {
			Spend(work, lengthSteps);
			a._lengths = AcceptedLengths(a._table, stride, accepts, *start);
		}
		a._afterPrefix = startEntry;
		a._prefixLength = static_cast<std::uint32_t>(LiteralPrefix(a._table, stride, a._classOf, a._afterPrefix, a._prefix));
		return a;
	}
}
