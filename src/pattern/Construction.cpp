// Each node becomes the states libstdc++'s compiler makes for it, in the same order, so that
// both matchers walk what std::regex would walk.

#include "Construction.h"

namespace Settings::pattern
{
	namespace
	{
		// A piece of the state graph with one entry and one exit still to be linked. Whoever
		// receives it sets the `next` of `end`; for a single state both indices are the same.
		struct Frag
		{
			std::uint32_t start;
			std::uint32_t end;  // its `next` is open
		};

		// Fragments refer to states by index, because a push_back may move the vector and would
		// leave a reference to a state dangling.
		class Construction
		{
		public:
			Construction(const Tree& tree, Nfa& nfa) : _nodes(tree.nodes), _nfa(nfa), _s(nfa.states) {}

			// Each call appends new states, even for a node emitted before. Counted relies on this
			// to get separate copies of its body.
			Frag Emit(std::uint32_t id)
			{
				const Node& n = _nodes[id];
				switch (n.kind) {
				case Kind::Empty: return Single(Op::Dummy);
				case Kind::Set: return Single(Op::Match, false, n.arg);
				case Kind::LineBegin: return Single(Op::LineBegin);
				case Kind::LineEnd: return Single(Op::LineEnd);
				case Kind::Word: return Single(Op::WordBoundary, n.flag);
				case Kind::Backref: return Single(Op::Backref, false, n.arg);
				case Kind::Seq: return Sequence(n);
				case Kind::Alt: return Alternatives(n);
				case Kind::Group: return Group(n);
				case Kind::Look: return Lookahead(n);
				case Kind::Star: return Star(n);
				case Kind::Plus: return Plus(n);
				case Kind::Opt: return Optional(n);
				case Kind::Counted: return Counted(n);
				}
				return Single(Op::Dummy);
			}

			std::uint32_t Add(State s)
			{
				_s.push_back(s);
				return static_cast<std::uint32_t>(_s.size() - 1);
			}

			// Runs after all links are set. The dummies stay in the vector, so no index shifts,
			// but links now pass over them and the backtracker spends no step there.
			void EliminateDummies()
			{
				const auto resolve = [&](std::uint32_t x) {
					// The guard ends the walk after as many hops as there are states, even if
					// dummies linked in a ring.
					for (std::size_t guard = 0; _s[x].op == Op::Dummy && guard < _s.size(); ++guard)
						x = _s[x].next;
					return x;
				};
				for (auto& state : _s) {
					if (state.op == Op::Dummy || state.op == Op::Accept)
						continue;
					state.next = resolve(state.next);
					if (state.op == Op::Alternative || state.op == Op::Repeat || state.op == Op::Lookahead)
						state.alt = resolve(state.alt);
				}
				_nfa.start = resolve(_nfa.start);
			}

		private:
			Frag Single(Op op, bool negated = false, std::uint32_t arg = 0)
			{
				const auto s = Add({ op, negated, 0, 0, arg });
				return { s, s };
			}

			// Each repeat takes its own counter number, copies included, so "a{0,300}" needs 300
			// of them, which is more than Backtracker::Build accepts. Laziness travels in the
			// state's `negated` field.
			std::uint32_t Repeat(bool lazy) { return Add({ Op::Repeat, lazy, 0, 0, _nfa.repeats++ }); }

			Frag Sequence(const Node& n)
			{
				Frag f = Emit(n.kids.front());
				for (std::size_t k = 1; k < n.kids.size(); ++k) {
					const auto g = Emit(n.kids[k]);
					_s[f.end].next = g.start;
					f.end = g.end;
				}
				return f;
			}

			// A chain of choices, each trying one alternative before the next choice.
			Frag Alternatives(const Node& n)
			{
				const auto end = Add({ Op::Dummy });
				std::uint32_t start = 0;
				std::uint32_t previous = 0;
				for (std::size_t k = 0; k < n.kids.size(); ++k) {
					const bool lastKid = k + 1 == n.kids.size();
					const auto choice = lastKid ? 0 : Add({ Op::Alternative });
					const auto f = Emit(n.kids[k]);
					_s[f.end].next = end;
					const auto entry = lastKid ? f.start : choice;
					// The backtracker explores `alt` before `next`, so the earlier alternative is
					// tried first. For "a|b" the choice has `alt` at 'a' and `next` at 'b', and
					// both lead to the shared end.
					if (!lastKid)
						_s[choice].alt = f.start;
					if (k == 0)
						start = entry;
					else
						_s[previous].next = entry;
					previous = choice;
				}
				return { start, end };
			}

			Frag Group(const Node& n)
			{
				const auto begin = Add({ Op::GroupBegin, false, 0, 0, n.arg });
				const auto f = Emit(n.kids.front());
				const auto end = Add({ Op::GroupEnd, false, 0, 0, n.arg });
				_s[begin].next = f.start;
				_s[f.end].next = end;
				return { begin, end };
			}

			Frag Lookahead(const Node& n)
			{
				const auto look = Add({ Op::Lookahead, n.flag });
				const auto f = Emit(n.kids.front());
				// The body gets an Accept of its own, where the nested level stops. The fragment's
				// open end is the look-ahead state itself, which continues from the position where
				// it stood.
				const auto accept = Add({ Op::Accept });
				_s[f.end].next = accept;
				_s[look].alt = f.start;
				return { look, look };
			}

			Frag Star(const Node& n)
			{
				const auto r = Repeat(n.flag);
				const auto f = Emit(n.kids.front());
				_s[r].alt = f.start;
				// The body returns to the repeat state, whose `next` stays open as the way out of
				// the loop.
				_s[f.end].next = r;
				return { r, r };
			}

			Frag Plus(const Node& n)
			{
				const auto f = Emit(n.kids.front());
				const auto r = Repeat(n.flag);
				_s[r].alt = f.start;
				_s[f.end].next = r;
				// Entry is at the body, not at the repeat, so one pass is compulsory. The loop
				// then reuses those same states.
				return { f.start, r };
			}

			Frag Optional(const Node& n)
			{
				const auto r = Repeat(n.flag);
				const auto f = Emit(n.kids.front());
				// Skipping and taking the body both arrive at this dummy, which gives the fragment
				// a single open end. The body does not go back to the repeat, so it runs at most
				// once.
				const auto end = Add({ Op::Dummy });
				_s[r].alt = f.start;
				_s[f.end].next = end;
				_s[r].next = end;
				return { r, end };
			}

			// `min` copies in a row, then a loop (unbounded) or `max - min` optional copies.
			Frag Counted(const Node& n)
			{
				const auto start = Add({ Op::Dummy });
				auto current = start;
				for (std::int64_t k = 0; k < n.min; ++k) {
					const auto f = Emit(n.kids.front());
					_s[current].next = f.start;
					current = f.end;
				}
				// A negative `max` means no upper bound. "a{2,}" becomes two copies of 'a' in a
				// row, then a repeat around a third copy that may be skipped.
				if (n.max < 0) {
					const auto f = Emit(n.kids.front());
					const auto r = Repeat(n.flag);
					_s[r].alt = f.start;
					_s[f.end].next = r;
					_s[current].next = r;
					return { start, r };
				}
				const auto end = Add({ Op::Dummy });
				for (std::int64_t k = n.min; k < n.max; ++k) {
					const auto r = Repeat(n.flag);
					const auto f = Emit(n.kids.front());
					_s[r].alt = f.start;
					// Leaving at one optional copy skips all later ones. "a{2,4}" has two fixed
					// copies and two optional ones, the second reachable only through the first.
					_s[r].next = end;
					_s[current].next = r;
					current = f.end;
				}
				// With `min` equal to `max` there are no optional copies, and this links the last
				// fixed copy to the end; for "a{0}" it links the start dummy directly.
				_s[current].next = end;
				return { start, end };
			}

			const std::vector<Node>& _nodes;
			Nfa& _nfa;
			std::vector<State>& _s;
		};
	}

	void Construct(const Tree& tree, Nfa& nfa)
	{
		// This reserve just saves reallocations; nothing depends on the estimate being large
		// enough.
		nfa.states.reserve(static_cast<std::size_t>(tree.nodes[tree.root].size) + 8);
		Construction c(tree, nfa);
		const auto begin = c.Add({ Op::GroupBegin });
		const auto f = c.Emit(tree.root);
		const auto end = c.Add({ Op::GroupEnd });
		const auto accept = c.Add({ Op::Accept });
		nfa.states[begin].next = f.start;
		nfa.states[f.end].next = end;
		nfa.states[end].next = accept;
		nfa.start = begin;
		nfa.groups = tree.groups;
		nfa.unboundedNesting = tree.nodes[tree.root].unbounded;
		// Must stay last: it follows the `next` links, including those set just above.
		c.EliminateDummies();
	}
}
