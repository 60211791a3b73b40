#pragma once
// A counted pointer to a game object: the count lives in the object, which supplies IncRef()
// and DecRef(). One pointer wide, as the game passes it.

#include <utility>

namespace RE
{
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
	static_assert(sizeof(NiPointer<int>) == sizeof(void*));
}
