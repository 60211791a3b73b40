#pragma once
// Scaleform's reference counting, done inline as the game's own code does it: a count at +0x08;
// the release that takes it to zero deletes the object through its virtual destructor.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "RE/VTable.h"

namespace RE
{
	struct GRefCountBase
	{
		// Table slots (indices).
		static constexpr std::size_t kDestructor = 0;  // the deleting destructor: (this, flags), flag 1 frees

		void* vtable;             // 00
		std::uint32_t refCount;   // 08: 1 when made
		std::uint32_t pad0C;      // 0C

		void AddRef() noexcept { std::atomic_ref<std::uint32_t>{ refCount }.fetch_add(1, std::memory_order_relaxed); }
		void Release() noexcept
		{
			if (std::atomic_ref<std::uint32_t>{ refCount }.fetch_sub(1, std::memory_order_acq_rel) == 1)
				(void)detail::CallVirtual<void*>(this, kDestructor, std::uint32_t{ 1 });
		}
	};
	static_assert(sizeof(GRefCountBase) == 0x10);
	static_assert(offsetof(GRefCountBase, refCount) == 0x08);

	// A counted pointer to a Scaleform object (`T` has AddRef and Release).
	template <class T>
	class GPtr
	{
	public:
		GPtr() noexcept = default;
		GPtr(const GPtr& o) noexcept : _p(o._p)
		{
			if (_p)
				_p->AddRef();
		}
		GPtr(GPtr&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
		GPtr& operator=(GPtr o) noexcept
		{
			std::swap(_p, o._p);
			return *this;
		}
		~GPtr() { reset(); }
		[[nodiscard]] static GPtr Adopt(T* p) noexcept
		{
			GPtr r;
			r._p = p;
			return r;
		}
		void reset() noexcept
		{
			if (auto* p = std::exchange(_p, nullptr))
				p->Release();
		}
		T* release() noexcept { return std::exchange(_p, nullptr); }
		[[nodiscard]] T* get() const noexcept { return _p; }
		T* operator->() const noexcept { return _p; }
		explicit operator bool() const noexcept { return _p != nullptr; }

	private:
		T* _p{ nullptr };  // 00
	};
	static_assert(sizeof(GPtr<GRefCountBase>) == 0x08);
}
