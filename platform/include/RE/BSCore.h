#pragma once
// Core value types shared by every game object: pooled strings, lists, arrays,
// points, the editor-ID hash table, and counted pointers.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "RE/B/BSFixedString.h"
#include "RE/B/BSTHashMap.h"

namespace RE
{
	struct NiPoint3
	{
		float x{ 0.0F };
		float y{ 0.0F };
		float z{ 0.0F };
		friend bool operator==(const NiPoint3&, const NiPoint3&) = default;
	};

	template <class T>
	struct NiRect
	{
		T left{};
		T right{};
		T top{};
		T bottom{};
	};

	// The game's singly linked list: the head node is held inline.
	template <class T>
	struct BSSimpleList
	{
		struct Node
		{
			T item{};
			Node* next{ nullptr };
		};
		Node head{};

		template <class F>
		void ForEach(F&& f) const
		{
			for (auto* n = &head; n; n = n->next)
				if (n->item)
					f(n->item);
		}
	};

	// The game's growable array; the memory belongs to the game's heap.
	template <class T>
	struct BSTArray
	{
		T* data{ nullptr };
		std::uint32_t capacity{ 0 };
		std::uint32_t size{ 0 };

		[[nodiscard]] bool empty() const noexcept { return size == 0; }
		[[nodiscard]] T* begin() const noexcept { return data; }
		[[nodiscard]] T* end() const noexcept { return data + size; }
		[[nodiscard]] T& operator[](std::uint32_t i) const noexcept { return data[i]; }
		[[nodiscard]] T& front() const noexcept { return data[0]; }
	};

	// Intrusive reference counting as the game does it: the count lives in the object.
	// `T` supplies IncRef() and DecRef().
	template <class T>
	class NiPointer
	{
	public:
		NiPointer() noexcept = default;
		explicit NiPointer(T* p) noexcept : _p(p)
		{
			if (_p)
				_p->IncRef();
		}
		NiPointer(const NiPointer& o) noexcept : NiPointer(o._p) {}
		NiPointer(NiPointer&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
		NiPointer& operator=(NiPointer o) noexcept
		{
			std::swap(_p, o._p);
			return *this;
		}
		~NiPointer() { reset(); }

		// Takes over a reference already counted for us (as handle lookups return).
		[[nodiscard]] static NiPointer Adopt(T* p) noexcept
		{
			NiPointer r;
			r._p = p;
			return r;
		}
		void reset() noexcept
		{
			if (auto* p = std::exchange(_p, nullptr))
				p->DecRef();
		}
		[[nodiscard]] T* get() const noexcept { return _p; }
		T* operator->() const noexcept { return _p; }
		T& operator*() const noexcept { return *_p; }
		explicit operator bool() const noexcept { return _p != nullptr; }

	private:
		T* _p{ nullptr };
	};

	// A reference count embedded in a game object.
	struct BSRefCount
	{
		std::atomic<std::uint32_t> value{ 0 };
		void IncRef() noexcept { value.fetch_add(1, std::memory_order_relaxed); }
		// The game owns its objects; it destroys them, never the kit.
		void DecRef() noexcept { value.fetch_sub(1, std::memory_order_acq_rel); }
	};
}
