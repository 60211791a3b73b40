// The user interface: menus by name, Scaleform reference counts, values and movie calls.
#include "RE/UI.h"

#include "Game.h"

namespace RE
{
	namespace
	{
		void AddRefObject(const GFxValue& value)
		{
			if (value.IsManaged() && value._objectInterface)
				detail::GameFunction<GameFunction::GFxObjectAddRef, Offset::kGFxObjectAddRef>()(
					value._objectInterface->movieRoot, value._value.obj);
		}
	}

	void GRefCountBase::AddRef() noexcept
	{
		detail::GameFunction<GameFunction::GRefCountAddRef, Offset::kGRefCountAddRef>()(this);
	}

	void GRefCountBase::Release() noexcept
	{
		detail::GameFunction<GameFunction::GRefCountRelease, Offset::kGRefCountRelease>()(this);
	}

	GFxValue::GFxValue(const GFxValue& other) :
		_objectInterface(other._objectInterface), _type(other._type), _value(other._value)
	{
		AddRefObject(*this);
	}

	GFxValue::GFxValue(GFxValue&& other) noexcept :
		_objectInterface(std::exchange(other._objectInterface, nullptr)),
		_type(std::exchange(other._type, ValueType::kUndefined)),
		_value(std::exchange(other._value, {}))
	{
	}

	GFxValue& GFxValue::operator=(const GFxValue& other)
	{
		if (this != &other) {
			AddRefObject(other);
			ReleaseManaged();
			_objectInterface = other._objectInterface;
			_type = other._type;
			_value = other._value;
		}
		return *this;
	}

	GFxValue& GFxValue::operator=(GFxValue&& other) noexcept
	{
		if (this != &other) {
			ReleaseManaged();
			_objectInterface = std::exchange(other._objectInterface, nullptr);
			_type = std::exchange(other._type, ValueType::kUndefined);
			_value = std::exchange(other._value, {});
		}
		return *this;
	}

	GFxValue::~GFxValue()
	{
		ReleaseManaged();
	}

	void GFxValue::SetNumber(double number)
	{
		ReleaseManaged();
		_type = ValueType::kNumber;
		_value.number = number;
	}

	void GFxValue::SetBoolean(bool boolean)
	{
		ReleaseManaged();
		_type = ValueType::kBoolean;
		_value.boolean = boolean;
	}

	void GFxValue::SetString(const char* string)
	{
		ReleaseManaged();
		_type = ValueType::kString;
		_value.string = string;
	}

	void GFxValue::SetNull()
	{
		ReleaseManaged();
		_type = ValueType::kNull;
		_value.obj = nullptr;
	}

	bool GFxValue::PushBack(const GFxValue& value)
	{
		if (GetType() != ValueType::kArray)
			return false;
		return detail::GameFunction<GameFunction::GFxArrayPushBack, Offset::kGFxArrayPushBack>()(this, &value);
	}

	void GFxValue::ReleaseManaged() noexcept
	{
		if (IsManaged() && _objectInterface)
			detail::GameFunction<GameFunction::GFxObjectRelease, Offset::kGFxObjectRelease>()(
				_objectInterface->movieRoot, _value.obj);
		_objectInterface = nullptr;
		_type = ValueType::kUndefined;
		_value.obj = nullptr;
	}

	void GFxMovie::CreateArray(GFxMovieView* movie, GFxValue* out)
	{
		if (!out)
			return;
		out->SetNull();  // drops what it held
		detail::GameFunction<GameFunction::MovieCreateArray, Offset::kMovieCreateArray>()(movie, out);
	}

	bool GFxMovie::Invoke(GFxMovieView* movie, const char* name, GFxValue* result, const GFxValue* args,
		std::uint32_t numArgs)
	{
		return detail::GameFunction<GameFunction::MovieInvoke, Offset::kMovieInvoke>()(movie, name, result, args, numArgs);
	}

	UI* UI::GetSingleton()
	{
		return detail::GameGlobal<UI, Offset::kUISingleton>();
	}

	GPtr<IMenu> UI::GetMenu(const BSFixedString& name)
	{
		// The game counts the menu it returns for us.
		return GPtr<IMenu>::Adopt(detail::GameFunction<GameFunction::UIGetMenu, Offset::kUIGetMenu>()(this, name.pooled()));
	}
}
