#pragma once
// The game's user interface: menus by name and their Scaleform movies.

#include <cstdint>
#include <utility>

#include "RE/BSCore.h"

namespace RE
{
	class GFxMovieView;

	// Scaleform reference counting, done by the game.
	struct GRefCountBase
	{
		void** vtable{ nullptr };
		std::atomic<std::int32_t> refCount{ 1 };
		void AddRef() noexcept;
		void Release() noexcept;
	};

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
		[[nodiscard]] T* get() const noexcept { return _p; }
		T* operator->() const noexcept { return _p; }
		explicit operator bool() const noexcept { return _p != nullptr; }

	private:
		T* _p{ nullptr };
	};

	class IMenu : public GRefCountBase
	{
	public:
		GPtr<GFxMovieView> uiMovie;
	};

	class GFxMovieView : public GRefCountBase
	{
	public:
		class GFxValue;
	};

	// A Scaleform value. Strings point at the caller's characters; arrays are managed
	// by the movie and released through their object interface.
	class GFxValue
	{
	public:
		enum class ValueType : std::uint32_t
		{
			kUndefined = 0,
			kNull = 1,
			kBoolean = 2,
			kNumber = 3,
			kString = 4,
			kArray = 9,
			kManagedBit = 0x40,
		};
		struct ObjectInterface
		{
			GFxMovieView* movieRoot{ nullptr };
		};

		GFxValue() noexcept = default;
		GFxValue(double number) noexcept : _type(ValueType::kNumber) { _value.number = number; }
		GFxValue(bool boolean) noexcept : _type(ValueType::kBoolean) { _value.boolean = boolean; }
		GFxValue(const char* string) noexcept : _type(ValueType::kString) { _value.string = string; }
		GFxValue(const GFxValue& other);
		GFxValue(GFxValue&& other) noexcept;
		GFxValue& operator=(const GFxValue& other);
		GFxValue& operator=(GFxValue&& other) noexcept;
		~GFxValue();

		void SetNumber(double number);
		void SetBoolean(bool boolean);
		void SetString(const char* string);
		void SetNull();
		bool PushBack(const GFxValue& value);  // arrays only

		[[nodiscard]] ValueType GetType() const noexcept
		{
			return static_cast<ValueType>(static_cast<std::uint32_t>(_type) & 0x3F);
		}
		[[nodiscard]] bool IsManaged() const noexcept
		{
			return (static_cast<std::uint32_t>(_type) & static_cast<std::uint32_t>(ValueType::kManagedBit)) != 0;
		}
		[[nodiscard]] double GetNumber() const noexcept { return _value.number; }
		[[nodiscard]] bool GetBool() const noexcept { return _value.boolean; }
		[[nodiscard]] const char* GetString() const noexcept { return _value.string; }
		[[nodiscard]] void* GetObjectData() const noexcept { return _value.obj; }

		// Filled by the movie (CreateArray) or read back by the game.
		ObjectInterface* _objectInterface{ nullptr };
		ValueType _type{ ValueType::kUndefined };
		union
		{
			double number;
			bool boolean;
			const char* string;
			void* obj;
		} _value{};

	private:
		void ReleaseManaged() noexcept;
	};

	class GFxMovie
	{
	public:
		static void CreateArray(GFxMovieView* movie, GFxValue* out);
		static bool Invoke(GFxMovieView* movie, const char* name, GFxValue* result, const GFxValue* args,
			std::uint32_t numArgs);
	};

	class UI
	{
	public:
		[[nodiscard]] static UI* GetSingleton();
		// A counted menu, or empty when no menu of that name is open.
		[[nodiscard]] GPtr<IMenu> GetMenu(const BSFixedString& name);
	};
}
