#pragma once
// Filling the game's hash tables (RE::BSTHashMap) as the game does: a key whose bucket entry is
// free takes it; a key whose bucket entry holds its own chain joins that chain through a free
// entry; a bucket entry held by another bucket's chain is moved to a free entry first. Free
// entries are found by `good`, a cursor that only moves down: entries are never removed, so
// every free entry lies below it. The game's editor-ID table, its menu map and the
// benchmarks' big tables are all filled by this one placement.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "RE/B/BSTHashMap.h"

namespace sim
{
	// An object the game never destroys: its destructor is the kit's, which would release
	// what it holds (a pooled text, a count) back to the game.
	template <class T>
	union Undestroyed
	{
		T value;
		template <class... Args>
		explicit Undestroyed(Args&&... args) : value{ std::forward<Args>(args)... }
		{}
		~Undestroyed() {}
	};

	// A pooled text as a key, for a look-up or a placement.
	union BorrowedKey
	{
		RE::BSFixedString key;
		explicit BorrowedKey(const char* pooled) noexcept : key(RE::BSFixedString::Adopt(pooled)) {}
		~BorrowedKey() {}
	};

	// Points `map` at `entries` (capacity a power of two, every entry zeroed) and `sentinel`.
	template <class K, class V>
	void ResetTable(RE::BSTHashMap<K, V>& map, typename RE::BSTHashMap<K, V>::Entry* entries, std::uint32_t capacity,
		typename RE::BSTHashMap<K, V>::Entry* sentinel) noexcept
	{
		map.entries = entries;
		map.capacity = capacity;
		map.free = capacity;
		map.good = capacity;
		map.sentinel = sentinel;
	}

	// Places `key` (not yet in the table) with `value`; the table must have a free entry. The
	// table takes over what both hold, bit for bit, as the game moves its entries: the caller
	// must not destroy them (see BorrowedKey, Undestroyed).
	template <class K, class V>
	void PlaceEntry(RE::BSTHashMap<K, V>& map, const K& key, const V& value) noexcept
	{
		using Map = RE::BSTHashMap<K, V>;
		using Entry = typename Map::Entry;
		const auto bucket = [&](const K& k) -> Entry& { return map.entries[Map::Hash(k) & (map.capacity - 1)]; };
		const auto fill = [](Entry& e, const K& k, const V& v, Entry* next) {
			std::memcpy(static_cast<void*>(&e.key), static_cast<const void*>(&k), sizeof(K));
			std::memcpy(static_cast<void*>(&e.value), static_cast<const void*>(&v), sizeof(V));
			e.next = next;
		};
		const auto freeEntry = [&]() -> Entry& {
			while (map.good > 0) {
				auto& e = map.entries[--map.good];
				if (!Map::Occupied(e))
					return e;
			}
			std::abort();  // the caller grows the table before it is full
		};

		Entry& home = bucket(key);
		if (!Map::Occupied(home)) {
			fill(home, key, value, map.sentinel);
		} else if (&bucket(home.key) == &home) {
			// Its own bucket: chain the new entry right after the bucket's entry.
			Entry& spare = freeEntry();
			fill(spare, key, value, home.next);
			home.next = &spare;
		} else {
			// Another bucket's entry sits here: move it out, then take the place.
			Entry* previous = &bucket(home.key);
			while (previous->next != &home)
				previous = previous->next;
			Entry& spare = freeEntry();
			fill(spare, home.key, home.value, home.next);
			previous->next = &spare;
			fill(home, key, value, map.sentinel);
		}
		--map.free;
	}

	// Moves every entry of `map` into `entries` (zeroed, `capacity` of them, a power of two).
	// The old entries are left as they were, for the caller to drop without destroying.
	template <class K, class V>
	void MoveTable(RE::BSTHashMap<K, V>& map, typename RE::BSTHashMap<K, V>::Entry* entries, std::uint32_t capacity) noexcept
	{
		auto* old = map.entries;
		const auto oldCapacity = map.capacity;
		ResetTable(map, entries, capacity, map.sentinel);
		for (std::uint32_t i = 0; i < oldCapacity; ++i)
			if (RE::BSTHashMap<K, V>::Occupied(old[i]))
				PlaceEntry(map, old[i].key, old[i].value);
	}
}
