/*
 * Holds one tagged value in 0x18 bytes: the type word tells which union member is live, and a bit
 * in it marks values the movie manages. Such values carry the object interface that counts them,
 * whereas numbers, booleans and string pointers sit directly in the union.
 */
#pragma once
// A Scaleform value. Strings point at the caller's characters; arrays are managed by the
// movie and counted through their object interface.

#include <cstddef>
#include <cstdint>

namespace RE
{
	class GFxMovieRoot;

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
			kStringW = 5,
			kObject = 6,
			kArray = 7,
			kDisplayObject = 8,
			// The flags lie above the low four bits: a managed array is 0x47, which GetType masks
			// to 7 (kArray) while IsManaged finds 0x40.
			kManagedBit = 0x40,
			kConvertBit = 0x80,
			kValueMask = 0x0F,
		};

		// The movie's operations on its managed objects (game functions; `this` is the interface).
		struct ObjectInterface
		{
			bool PushBack(void* data, const GFxValue& value);
			void ObjectAddRef(GFxValue* value, void* object);
			void ObjectRelease(GFxValue* value, void* object);

			GFxMovieRoot* _movieRoot;  // 00
		};
		static_assert(sizeof(ObjectInterface) == 0x08);

		GFxValue() noexcept = default;
		// An int argument is ambiguous between the double and bool constructors, so convert it to
		// double first.
		GFxValue(double number) noexcept : _type(ValueType::kNumber) { _value.number = number; }
		GFxValue(bool boolean) noexcept : _type(ValueType::kBoolean) { _value.boolean = boolean; }
		// Stores only the pointer, so the characters must outlive the value.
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
			return static_cast<ValueType>(static_cast<std::uint32_t>(_type) &
										  static_cast<std::uint32_t>(ValueType::kValueMask));
		}
		[[nodiscard]] bool IsManaged() const noexcept
		{
			return (static_cast<std::uint32_t>(_type) & static_cast<std::uint32_t>(ValueType::kManagedBit)) != 0;
		}
		// The getters do not check the tag; test GetType first, or the bytes of another union
		// member are read as this one.
		[[nodiscard]] double GetNumber() const noexcept { return _value.number; }
		[[nodiscard]] bool GetBool() const noexcept { return _value.boolean; }
		[[nodiscard]] const char* GetString() const noexcept { return _value.string; }
		[[nodiscard]] void* GetObjectData() const noexcept { return _value.obj; }

		// Filled by the movie (CreateArray) or read back by the game.
		ObjectInterface* _objectInterface{ nullptr };  // 00
		ValueType _type{ ValueType::kUndefined };      // 08
		std::uint32_t pad0C{ 0 };                      // 0C
		union
		{
			double number;
			bool boolean;
			const char* string;
			void* obj;
		} _value{};  // 10

	private:
		void ReleaseManaged() noexcept;
	};
	static_assert(sizeof(GFxValue) == 0x18);
	static_assert(offsetof(GFxValue, _type) == 0x08);
	static_assert(offsetof(GFxValue, _value) == 0x10);
}
