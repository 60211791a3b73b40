#pragma once
// The game's singly linked list: the head node is held inline.

namespace RE
{
	template <class T>
	struct BSSimpleList
	{
		struct Node
		{
			T item{};             // 00
			Node* next{ nullptr };  // 08
		};
		Node head{};  // 00

		[[nodiscard]] bool empty() const noexcept { return !head.item && !head.next; }
		// The first item, or a null item when the list holds none.
		[[nodiscard]] T front() const noexcept { return head.item; }

		template <class F>
		void ForEach(F&& f) const
		{
			for (auto* n = &head; n; n = n->next)
				if (n->item)
					f(n->item);
		}
	};
	static_assert(sizeof(BSSimpleList<void*>) == 0x10);
}
