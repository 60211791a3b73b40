// The editor-ID table: a chained hash table inside one slot array, keyed by pooled strings and
// hashed by the pooled pointer. A bucket's chain starts at its home slot; a slot taken by another
// bucket's entry is freed for its owner by moving that entry elsewhere. The last slot of every
// chain points at the sentinel, so an occupied slot never has a null `next`.
#include <cstdlib>
#include <new>

#include "Internal.h"

namespace sim
{
	namespace
	{
		using Slot = EditorIDMap::Slot;

		// A key for a look-up that is never destroyed: the kit's destructor is not the game's.
		union Borrowed
		{
			RE::BSFixedString key;
			explicit Borrowed(const char* pooled) : key(RE::BSFixedString::Adopt(pooled)) {}
			~Borrowed() {}
		};

		std::uint32_t Home(const EditorIDMap& map, const char* pooled)
		{
			return EditorIDMap::Hash(pooled) & (map.capacity - 1);
		}

		// Fills an empty slot; the key's reference passes to the table.
		void Fill(Slot& slot, const char* pooled, RE::TESForm* form, Slot* next)
		{
			::new (&slot.key) RE::BSFixedString(RE::BSFixedString::Adopt(pooled));
			slot.value = form;
			slot.next = next;
		}

		// Entries are never removed, so a cursor moving down from the top finds every free
		// slot once per table: insertion stays constant time on average at any size.
		Slot& FreeSlot(State& state, EditorIDMap& map)
		{
			while (state.editorIDFreeCursor > 0) {
				auto& slot = map.slots[--state.editorIDFreeCursor];
				if (!map.Occupied(slot))
					return slot;
			}
			std::abort();  // the table grows before it is full
		}

		void Place(State& state, EditorIDMap& map, const char* pooled, RE::TESForm* form)
		{
			Slot& home = map.slots[Home(map, pooled)];
			if (!map.Occupied(home)) {
				Fill(home, pooled, form, state.sentinel);
				++map.size;
				return;
			}
			Slot& free = FreeSlot(state, map);
			if (&map.slots[Home(map, home.key.pooled())] == &home) {
				// A collision within the bucket: chain the new entry after its home slot.
				Fill(free, pooled, form, home.next);
				home.next = &free;
			} else {
				// The home slot holds another bucket's entry: move it out, then take the slot.
				Slot* previous = &map.slots[Home(map, home.key.pooled())];
				while (previous->next != &home)
					previous = previous->next;
				Fill(free, home.key.Release(), home.value, home.next);
				previous->next = &free;
				Fill(home, pooled, form, state.sentinel);
			}
			++map.size;
		}

		void Grow(State& state, EditorIDMap& map)
		{
			const auto* old = map.slots;
			const auto oldCapacity = map.capacity;
			map.capacity = oldCapacity ? oldCapacity * 2 : 16;
			map.slots = state.arena.NewArray<Slot>(map.capacity);
			map.size = 0;
			state.editorIDFreeCursor = map.capacity;
			for (std::uint32_t i = 0; i < oldCapacity; ++i) {
				auto& slot = const_cast<Slot&>(old[i]);
				if (map.Occupied(slot))
					Place(state, map, slot.key.Release(), slot.value);
			}
		}
	}

	void CreateEditorIDTable(State& state)
	{
		state.sentinel = state.arena.New<Slot>();
		state.editorIDs = state.arena.New<EditorIDMap>();
		state.editorIDs->sentinel = state.sentinel;
		Grow(state, *state.editorIDs);
	}

	void InsertEditorID(State& state, RE::TESForm* form, std::string_view editorID)
	{
		if (editorID.empty() || !state.editorIDs)
			return;
		auto& map = *state.editorIDs;
		const char* pooled = Game::Get().Intern(editorID);
		const Borrowed key{ pooled };
		if (auto* slot = const_cast<Slot*>(map.Find(key.key))) {
			slot->value = form;
			Game::Get().ReleaseString(pooled);
			return;
		}
		if ((map.size + 1) * 4 > map.capacity * 3)
			Grow(state, map);
		Place(state, map, pooled, form);
	}

	RE::TESForm* FindByEditorID(const State& state, std::string_view editorID)
	{
		if (!state.editorIDs || editorID.empty())
			return nullptr;
		auto& game = Game::Get();
		const char* pooled = game.Intern(editorID);
		const Borrowed key{ pooled };
		const auto* slot = state.editorIDs->Find(key.key);
		auto* form = slot ? slot->value : nullptr;
		game.ReleaseString(pooled);
		return form;
	}

	RE::BSTHashMap<RE::BSFixedString, RE::TESForm*>* Game::EditorIDTable() noexcept
	{
		return state().editorIDs;
	}

	void Game::AddEditorID(RE::TESForm* form, std::string_view editorID)
	{
		InsertEditorID(state(), form, editorID);
	}
}
