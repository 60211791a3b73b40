// The user interface (menus, movies, Scaleform arrays), the HUD, the console and sounds.
#include "sim/Feedback.h"

#include <algorithm>
#include <new>
#include <ostream>
#include <sstream>

#include "GameFunctions.h"
#include "Internal.h"

namespace sim
{
	namespace
	{
		struct UIObject
		{
			std::uint64_t unused{ 0 };
		};
		struct ConsoleObject
		{
			std::uint64_t unused{ 0 };
		};

		Menu* MenuOfMovie(State& s, const RE::GFxMovieView* movie)
		{
			for (auto& menu : s.menus)
				if (menu->movie == movie)
					return menu.get();
			return nullptr;
		}

		MovieArray* ArrayOf(State& s, void* data)
		{
			const auto found = s.arrays.find(data);
			return found == s.arrays.end() ? nullptr : found->second.get();
		}

		void ReleaseArray(State& s, void* data);

		Value Decode(State& s, const RawValue& raw);

		// Reads only the member of the value's union that its type names.
		RawValue Raw(const RE::GFxValue& value)
		{
			RawValue raw;
			raw.type = static_cast<std::uint32_t>(value._type);
			switch (value.GetType()) {
			case RE::GFxValue::ValueType::kBoolean:
				raw.boolean = value.GetBool();
				break;
			case RE::GFxValue::ValueType::kNumber:
				raw.number = value.GetNumber();
				break;
			case RE::GFxValue::ValueType::kString:
				raw.string = value.GetString();
				break;
			default:
				raw.object = value.GetObjectData();
				break;
			}
			return raw;
		}

		Value Decode(State& s, const RE::GFxValue& value)
		{
			return Decode(s, Raw(value));
		}

		Value Decode(State& s, const RawValue& raw)
		{
			Value v;
			v.type = static_cast<RE::GFxValue::ValueType>(raw.type & 0x3F);
			switch (v.type) {
			case RE::GFxValue::ValueType::kBoolean:
				v.boolean = raw.boolean;
				break;
			case RE::GFxValue::ValueType::kNumber:
				v.number = raw.number;
				break;
			case RE::GFxValue::ValueType::kString:
				v.string = raw.string ? raw.string : "";  // read now: the caller's text must still live
				break;
			case RE::GFxValue::ValueType::kArray:
				if (auto* array = ArrayOf(s, raw.object))
					for (const auto& item : array->items)
						v.items.push_back(Decode(s, item));
				break;
			default:
				break;
			}
			return v;
		}

		void ReleaseArray(State& s, void* data)
		{
			auto* array = ArrayOf(s, data);
			if (!array || array->refs <= 0) {
				++s.scaleformErrors;
				return;
			}
			if (--array->refs > 0)
				return;
			auto items = std::move(array->items);
			s.arrays.erase(data);
			for (const auto& item : items)
				if (item.type & static_cast<std::uint32_t>(RE::GFxValue::ValueType::kManagedBit))
					ReleaseArray(s, item.object);
		}
	}

	void CreateInterface(State& state)
	{
		state.ui = state.arena.New<UIObject>();
		WriteGlobal(state, Global::kUI, state.ui);
		state.consoleObject = state.arena.New<ConsoleObject>();
		WriteGlobal(state, Global::kConsole, state.consoleObject);
		state.camera = state.arena.New<RE::PlayerCamera>();
		state.cameraState = state.arena.New<RE::TESCameraState>();
		state.cameraState->id = 9;  // third person
		state.camera->currentState = state.cameraState;
		WriteGlobal(state, Global::kCamera, state.camera);
	}

	RE::IMenu* OpenMenu(const std::string& name)
	{
		auto& s = S();
		std::lock_guard lock{ s.recordMutex };
		for (auto& menu : s.menus)
			if (menu->name == name) {
				menu->open = true;
				return menu->menu;
			}
		auto menu = std::make_unique<Menu>();
		menu->name = name;
		menu->menu = s.arena.New<RE::IMenu>();
		menu->movie = s.arena.New<RE::GFxMovieView>();
		::new (&menu->menu->uiMovie) RE::GPtr<RE::GFxMovieView>(RE::GPtr<RE::GFxMovieView>::Adopt(menu->movie));
		menu->objects = s.arena.New<RE::GFxValue::ObjectInterface>();
		menu->objects->movieRoot = menu->movie;
		menu->open = true;
		s.menus.push_back(std::move(menu));
		return s.menus.back()->menu;
	}

	void CloseMenu(const std::string& name)
	{
		auto& s = S();
		std::lock_guard lock{ s.recordMutex };
		for (auto& menu : s.menus)
			if (menu->name == name)
				menu->open = false;
	}

	RE::IMenu* FindOpenMenu(std::string_view name)
	{
		auto& s = S();
		std::lock_guard lock{ s.recordMutex };
		for (auto& menu : s.menus)
			if (menu->open && FoldedEqual{}(menu->name, name))
				return menu->menu;
		return nullptr;
	}

	std::int32_t RefCount(const RE::GRefCountBase* object)
	{
		return object ? object->refCount.load() : 0;
	}

	bool operator==(const Value& a, const Value& b)
	{
		if (a.type != b.type)
			return false;
		switch (a.type) {
		case RE::GFxValue::ValueType::kBoolean:
			return a.boolean == b.boolean;
		case RE::GFxValue::ValueType::kNumber:
			return a.number == b.number;
		case RE::GFxValue::ValueType::kString:
			return a.string == b.string;
		case RE::GFxValue::ValueType::kArray:
			return a.items == b.items;
		default:
			return true;
		}
	}

	std::string Describe(const Value& value)
	{
		switch (value.type) {
		case RE::GFxValue::ValueType::kNull:
			return "null";
		case RE::GFxValue::ValueType::kBoolean:
			return value.boolean ? "true" : "false";
		case RE::GFxValue::ValueType::kNumber: {
			std::ostringstream out;
			out << value.number;
			return out.str();
		}
		case RE::GFxValue::ValueType::kString:
			return '"' + value.string + '"';
		case RE::GFxValue::ValueType::kArray: {
			std::string text = "[";
			for (std::size_t i = 0; i < value.items.size(); ++i)
				text += (i ? ", " : "") + Describe(value.items[i]);
			return text + "]";
		}
		default:
			return "undefined";
		}
	}

	std::ostream& operator<<(std::ostream& out, const Value& value)
	{
		return out << Describe(value);
	}

	Value Number(double number)
	{
		Value v;
		v.type = RE::GFxValue::ValueType::kNumber;
		v.number = number;
		return v;
	}
	Value Boolean(bool boolean)
	{
		Value v;
		v.type = RE::GFxValue::ValueType::kBoolean;
		v.boolean = boolean;
		return v;
	}
	Value String(std::string string)
	{
		Value v;
		v.type = RE::GFxValue::ValueType::kString;
		v.string = std::move(string);
		return v;
	}
	Value Array(std::vector<Value> items)
	{
		Value v;
		v.type = RE::GFxValue::ValueType::kArray;
		v.items = std::move(items);
		return v;
	}

	template <class T>
	static std::vector<T> CopyOf(const std::vector<T>& records)
	{
		std::lock_guard lock{ S().recordMutex };
		return records;
	}

	std::vector<Invocation> Invocations() { return CopyOf(S().invocations); }
	std::vector<Notification> Notifications() { return CopyOf(S().notifications); }
	std::vector<std::string> QueuedNotifications() { return CopyOf(S().queued); }
	std::vector<std::string> ConsoleLines() { return CopyOf(S().console); }
	std::vector<std::string> PlayedSounds() { return CopyOf(S().sounds); }
	std::vector<std::string> UnplayableSounds() { return CopyOf(S().unplayable); }
	std::vector<Cast> Casts() { return CopyOf(S().casts); }
	std::vector<ExperienceAward> ExperienceAwards() { return CopyOf(S().awards); }

	std::size_t LiveMovieArrays()
	{
		std::lock_guard lock{ S().recordMutex };
		return S().arrays.size();
	}
	std::size_t MovieArraysCreated()
	{
		std::lock_guard lock{ S().recordMutex };
		return S().arraysCreated;
	}
	std::size_t ScaleformErrors()
	{
		std::lock_guard lock{ S().recordMutex };
		return S().scaleformErrors;
	}
	std::size_t DroppedNotifications()
	{
		std::lock_guard lock{ S().recordMutex };
		return S().dropped;
	}
	void DrainNotifications()
	{
		std::lock_guard lock{ S().recordMutex };
		S().queued.clear();
	}
	float SkillExperience(RE::ActorValue skill)
	{
		std::lock_guard lock{ S().recordMutex };
		const auto& experience = S().experience;
		const auto found = experience.find(static_cast<std::int32_t>(skill));
		return found == experience.end() ? 0.0F : found->second;
	}

	void SetConsolePresent(bool present)
	{
		auto& s = S();
		WriteGlobal(s, Global::kConsole, present ? s.consoleObject : nullptr);
	}

	void SetCameraState(std::uint32_t id)
	{
		S().cameraState->id = id;
	}

	void SetPlayerCameraPresent(bool present)
	{
		auto& s = S();
		WriteGlobal(s, Global::kCamera, present ? s.camera : nullptr);
	}

	namespace abi
	{
		RE::IMenu* GAME_ABI UIGetMenu(RE::UI* ui, const char* name)
		{
			auto& s = S();
			if (!ui || ui != s.ui || !name)
				return nullptr;
			auto* menu = FindOpenMenu(std::string_view{ name });
			if (menu)
				menu->refCount.fetch_add(1);
			return menu;
		}

		void GAME_ABI GRefCountAddRef(RE::GRefCountBase* object)
		{
			if (object)
				object->refCount.fetch_add(1);
		}

		void GAME_ABI GRefCountRelease(RE::GRefCountBase* object)
		{
			// The user interface owns its menus and movies: a count reaching zero frees nothing.
			if (object && object->refCount.fetch_sub(1) <= 0) {
				std::lock_guard lock{ S().recordMutex };
				++S().scaleformErrors;
			}
		}

		void GAME_ABI MovieCreateArray(RE::GFxMovieView* movie, RE::GFxValue* out)
		{
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			auto* menu = MenuOfMovie(s, movie);
			if (!menu || !out)
				return;
			auto array = std::make_unique<MovieArray>();
			array->movie = movie;
			void* data = array.get();
			s.arrays.emplace(data, std::move(array));
			++s.arraysCreated;
			out->_objectInterface = menu->objects;
			out->_type = static_cast<RE::GFxValue::ValueType>(static_cast<std::uint32_t>(RE::GFxValue::ValueType::kArray) |
			                                                  static_cast<std::uint32_t>(RE::GFxValue::ValueType::kManagedBit));
			out->_value.obj = data;
		}

		bool GAME_ABI GFxArrayPushBack(RE::GFxValue* array, const RE::GFxValue* value)
		{
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			if (!array || !value || array->GetType() != RE::GFxValue::ValueType::kArray)
				return false;
			auto* items = ArrayOf(s, array->GetObjectData());
			if (!items)
				return false;
			const RawValue raw = Raw(*value);
			if (value->IsManaged())
				if (auto* inner = ArrayOf(s, raw.object))
					++inner->refs;
			items->items.push_back(raw);
			return true;
		}

		void GAME_ABI GFxObjectAddRef(RE::GFxMovieView*, void* data)
		{
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			if (auto* array = ArrayOf(s, data))
				++array->refs;
			else
				++s.scaleformErrors;
		}

		void GAME_ABI GFxObjectRelease(RE::GFxMovieView*, void* data)
		{
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			ReleaseArray(s, data);
		}

		bool GAME_ABI MovieInvoke(RE::GFxMovieView* movie, const char* name, RE::GFxValue* result,
			const RE::GFxValue* args, std::uint32_t numArgs)
		{
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			auto* menu = MenuOfMovie(s, movie);
			if (!menu || !name)
				return false;
			Invocation call;
			call.menu = menu->name;
			call.path = name;
			call.hadResult = result != nullptr;
			for (std::uint32_t i = 0; i < numArgs; ++i)
				call.args.push_back(Decode(s, args[i]));
			s.invocations.push_back(std::move(call));
			return true;
		}

		void GAME_ABI DebugNotification(const char* text, const char* sound, bool cancelIfAlreadyQueued)
		{
			if (!text)
				return;
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			if (cancelIfAlreadyQueued && std::find(s.queued.begin(), s.queued.end(), text) != s.queued.end()) {
				++s.dropped;
				return;
			}
			s.queued.emplace_back(text);
			s.notifications.push_back(Notification{ text, sound != nullptr, cancelIfAlreadyQueued });
		}

		bool GAME_ABI PlaySound(const char* editorID)
		{
			auto& s = S();
			const std::string id = editorID ? editorID : "";
			auto* form = FindByEditorID(s, id);
			std::lock_guard lock{ s.recordMutex };
			if (!form || form->GetFormType() != RE::FormType::SoundRecord) {
				s.unplayable.push_back(id);
				return false;
			}
			s.sounds.push_back(id);
			return true;
		}

		void GAME_ABI ConsoleLogAddString(RE::ConsoleLog* console, const char* line)
		{
			auto& s = S();
			if (!console || static_cast<void*>(console) != s.consoleObject || !line)
				return;
			std::lock_guard lock{ s.recordMutex };
			s.console.emplace_back(line);
		}
	}
}
