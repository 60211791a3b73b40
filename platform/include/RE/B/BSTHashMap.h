#pragma once
// The game's hash table (a scatter table): chained buckets inside one entry array. An entry
// whose `next` is null is free; every chain ends at the sentinel. The bucket of a key is its
// hash & (capacity - 1); a pooled-string key hashes as the CRC-32 of its pointer.

#include <cstddef>
#include <cstdint>

#include "RE/B/BSFixedString.h"
#include "RE/C/CRC.h"

namespace RE
{
	template <class K>
	struct BSTHashMapHash;

	template <>
	struct BSTHashMapHash<BSFixedString>
	{
		[[nodiscard]] std::uint32_t operator()(const BSFixedString& key) const noexcept
		{
			return CRC32OfPointer(key.pooled());
		}
	};

	template <class K, class V>
	struct BSTHashMap
	{
		struct Entry
		{
			K key;
			V value;
			Entry* next;  // null: free; the sentinel: the last of its chain
		};

		std::uint64_t pad00;    // 00
		std::uint32_t pad08;    // 08
		std::uint32_t capacity; // 0C: a power of two, or 0 before the first entry
		std::uint32_t free;     // 10: free entries; size = capacity - free
		std::uint32_t good;     // 14: where the search for a free entry goes on
		Entry* sentinel;        // 18
		std::uint64_t pad20;    // 20: the allocator
		Entry* entries;         // 28

		[[nodiscard]] static std::uint32_t Hash(const K& key) noexcept { return BSTHashMapHash<K>{}(key); }
		[[nodiscard]] std::uint32_t size() const noexcept { return capacity - free; }
		[[nodiscard]] bool empty() const noexcept { return size() == 0; }
		[[nodiscard]] static bool Occupied(const Entry& e) noexcept { return e.next != nullptr; }

		// Every occupied entry, in array order.
		template <class F>
		void ForEach(F&& f) const
		{
			for (std::uint32_t i = 0; i < capacity; ++i)
				if (Occupied(entries[i]))
					f(entries[i].key, entries[i].value);
		}

		// The entry of `key`: its chain starts at its bucket's own entry.
		[[nodiscard]] const Entry* Find(const K& key) const noexcept
		{
			if (!entries || !capacity)
				return nullptr;
			const Entry* e = &entries[Hash(key) & (capacity - 1)];
			if (!Occupied(*e))
				return nullptr;
			for (; e != sentinel; e = e->next)
				if (e->key == key)
					return e;
			return nullptr;
		}
	};
	namespace detail
	{
		using StringTable = BSTHashMap<BSFixedString, void*>;
	}
	static_assert(sizeof(detail::StringTable) == 0x30);
	static_assert(offsetof(detail::StringTable, capacity) == 0x0C);
	static_assert(offsetof(detail::StringTable, free) == 0x10);
	static_assert(offsetof(detail::StringTable, good) == 0x14);
	static_assert(offsetof(detail::StringTable, sentinel) == 0x18);
	static_assert(offsetof(detail::StringTable, entries) == 0x28);
	static_assert(sizeof(detail::StringTable::Entry) == 0x18);
	static_assert(offsetof(detail::StringTable::Entry, next) == 0x10);
}
