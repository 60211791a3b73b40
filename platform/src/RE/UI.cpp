// The user interface: menus by name, Scaleform's counts, values and movie calls. The menu
// look-up and the counts are done inline, as the game's own code does them; the movie's
// operations go through its table, the object interface's through the game's functions.
#include "RE/U/UI.h"

#include <atomic>

#include "RE/G/GFxMovieView.h"
#include "RE/G/GFxValue.h"
#include "RE/VTable.h"

#include "Game.h"

namespace RE
{
	// Manages the lifetime of Scaleform values and finds open menus. A GFxValue of a managed type
	// holds one counted reference through its object interface: copies add one, moves hand it
	// over, and the setters and destructor give it up through ReleaseManaged. Arrays come from the
	// movie's virtual table and are filled with PushBack.
	bool GFxValue::ObjectInterface::PushBack(void* data, const GFxValue& value)
	{
		return detail::GameFunction<GameFunction::GFxArrayPushBack, Offset::kGFxArrayPushBack>()(this, data, value);
	}

	void GFxValue::ObjectInterface::ObjectAddRef(GFxValue* value, void* object)
	{
		detail::GameFunction<GameFunction::GFxObjectAddRef, Offset::kGFxObjectAddRef>()(this, value, object);
	}

	void GFxValue::ObjectInterface::ObjectRelease(GFxValue* value, void* object)
	{
		detail::GameFunction<GameFunction::GFxObjectRelease, Offset::kGFxObjectRelease>()(this, value, object);
	}

	GFxValue::GFxValue(const GFxValue& other) :
		_objectInterface(other._objectInterface), _type(other._type), _value(other._value)
	{
		// The fields are already copied here; plain numbers and booleans need no count.
		if (IsManaged() && _objectInterface)
			_objectInterface->ObjectAddRef(this, _value.obj);
	}

	// Takes over the other value's reference without counting. The source is left undefined with
	// no interface, so its destructor releases nothing.
	GFxValue::GFxValue(GFxValue&& other) noexcept :
		_objectInterface(std::exchange(other._objectInterface, nullptr)),
		_type(std::exchange(other._type, ValueType::kUndefined)),
		_value(std::exchange(other._value, {}))
	{
	}

	GFxValue& GFxValue::operator=(const GFxValue& other)
	{
		if (this != &other) {
			// Counted before the old object goes: both may be the same array.
			if (other.IsManaged() && other._objectInterface)
				other._objectInterface->ObjectAddRef(this, other._value.obj);
			// Must run before the fields are overwritten, since it releases whatever they
			// currently name.
			ReleaseManaged();
			_objectInterface = other._objectInterface;
			_type = other._type;
			_value = other._value;
		}
		return *this;
	}

	GFxValue& GFxValue::operator=(GFxValue&& other) noexcept
	{
		// Moving a value onto itself would otherwise release its object and leave it undefined.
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
		// Stores the pointer, not the characters, so the text must outlive its use through this
		// value.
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
		// Other types have no array behind the pointer, so they are refused before the game is
		// called.
		if (GetType() != ValueType::kArray || !_objectInterface)
			return false;
		return _objectInterface->PushBack(_value.obj, value);
	}

	void GFxValue::ReleaseManaged() noexcept
	{
		// The release needs the type and object pointer, so it precedes the reset. Clearing the
		// interface afterwards makes a second call harmless.
		if (IsManaged() && _objectInterface)
			_objectInterface->ObjectRelease(this, _value.obj);
		_objectInterface = nullptr;
		_type = ValueType::kUndefined;
		_value.obj = nullptr;
	}

	void GFxMovieView::CreateArray(GFxValue* out)
	{
		detail::CallVirtual<void>(this, kCreateArray, out);
	}

	bool GFxMovieView::Invoke(const char* name, GFxValue* result, const GFxValue* args, std::uint32_t numArgs)
	{
		return detail::CallVirtual<bool>(this, kInvoke, name, result, args, numArgs);
	}

	void GFxMovie::CreateArray(GFxMovieView* movie, GFxValue* out)
	{
		if (!movie || !out)
			return;
		out->SetNull();  // drops what it held
		movie->CreateArray(out);
	}

	bool GFxMovie::Invoke(GFxMovieView* movie, const char* name, GFxValue* result, const GFxValue* args,
		std::uint32_t numArgs)
	{
		// False means either that there was no movie or that the call itself reported failure.
		return movie && movie->Invoke(name, result, args, numArgs);
	}

	UI* UI::GetSingleton()
	{
		return detail::GameGlobal<UI, Offset::kUISingleton>();
	}

	GPtr<IMenu> UI::GetMenu(const BSFixedString& name) const
	{
		// The copy counts the menu for the caller.
		const auto* entry = name.pooled() ? menuMap.Find(name) : nullptr;
		// A name without pooled text, such as an empty one, skips the search and gives a null
		// pointer, as does a menu missing from the map.
		return entry ? entry->value.menu : GPtr<IMenu>{};
	}
}
