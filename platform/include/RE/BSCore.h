#pragma once
// Core value types shared by every game object: pooled strings, lists, arrays,
// points, the editor-ID hash table, and counted pointers.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "RE/B/BSSimpleList.h"
#include "RE/B/BSTArray.h"
#include "RE/N/NiPoint3.h"
#include "RE/N/NiPointer.h"

namespace RE
{
	// A pooled, case-insensitive game string. Equal texts (ignoring case) share one
	// pooled pointer, so comparison is by pointer. Null stands for the empty text.
	class BSFixedString
	{
	public:
		BSFixedString() noexcept = default;
		BSFixedString(const char* text);  // NOLINT: implicit like the game's own
		BSFixedString(std::string_view text);
		BSFixedString(const BSFixedString& other);
		BSFixedString(BSFixedString&& other) noexcept : _data(std::exchange(other._data, nullptr)) {}
		BSFixedString& operator=(const BSFixedString& other);
		BSFixedString& operator=(BSFixedString&& other) noexcept;
		~BSFixedString();

		[[nodiscard]] const char* c_str() const noexcept { return _data ? _data : ""; }
		[[nodiscard]] const char* data() const noexcept { return c_str(); }
		[[nodiscard]] std::size_t size() const noexcept { return _data ? std::strlen(_data) : 0; }
		[[nodiscard]] std::size_t length() const noexcept { return size(); }
		[[nodiscard]] bool empty() const noexcept { return !_data || !*_data; }
		[[nodiscard]] std::string_view view() const noexcept { return { c_str(), size() }; }
		[[nodiscard]] const char* pooled() const noexcept { return _data; }

		friend bool operator==(const BSFixedString& a, const BSFixedString& b) noexcept
		{
			return a._data == b._data || (a.empty() && b.empty());
		}

		// For the game's side, which owns the pool.
		[[nodiscard]] static BSFixedString Adopt(const char* pooled) noexcept
		{
			BSFixedString s;
			s._data = pooled;
			return s;
		}
		const char* Release() noexcept { return std::exchange(_data, nullptr); }

	private:
		void ReleaseRef() noexcept;
		const char* _data{ nullptr };
	};
	static_assert(sizeof(BSFixedString) == 8);

	template <class T>
	struct NiRect
	{
		T left{};
		T right{};
		T top{};
		T bottom{};
	};

	// A chained hash table keyed by pooled strings, hashed by the pooled pointer.
	// Slots are walked in array order; `next` chains collisions within the table.
	template <class K, class V>
	struct BSTHashMap
	{
		struct Slot
		{
			K key{};
			V value{};
			Slot* next{ nullptr };  // null when empty, a sentinel when occupied and last
		};

		std::uint32_t capacity{ 0 };  // a power of two
		std::uint32_t size{ 0 };
		Slot* slots{ nullptr };
		Slot* sentinel{ nullptr };

		[[nodiscard]] static std::uint32_t Hash(const char* pooled) noexcept
		{
			auto v = reinterpret_cast<std::uintptr_t>(pooled);
			v ^= v >> 33;
			v *= 0xff51afd7ed558ccdULL;
			v ^= v >> 33;
			return static_cast<std::uint32_t>(v);
		}
		[[nodiscard]] bool Occupied(const Slot& s) const noexcept { return s.next != nullptr; }

		template <class F>
		void ForEach(F&& f) const
		{
			for (std::uint32_t i = 0; i < capacity; ++i)
				if (Occupied(slots[i]))
					f(slots[i].key, slots[i].value);
		}
		// Finds by pooled key; the chain of a bucket starts at its home slot.
		[[nodiscard]] const Slot* Find(const K& key) const noexcept
		{
			if (!capacity || !key.pooled())
				return nullptr;
			const Slot* s = &slots[Hash(key.pooled()) & (capacity - 1)];
			if (!Occupied(*s))
				return nullptr;
			for (; s && s != sentinel; s = s->next)
				if (s->key == key)
					return s;
			return nullptr;
		}
	};
}
