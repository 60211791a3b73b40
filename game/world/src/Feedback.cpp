// The user interface (menus, movies, Scaleform arrays), the HUD, the console and sounds.
#include "sim/Feedback.h"

#include <algorithm>
#include <new>
#include <ostream>
#include <sstream>

#include "GameFunctions.h"
#include "Internal.h"

// The user interface (menus, movies, Scaleform arrays), the HUD, the console and sounds. The
// UI holds its menus in its menu map, a game hash table keyed by pooled names; menus and movies
// are counted Scaleform objects with tables of their own, which the kit calls by index.
#include "sim/Feedback.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>
#include <sstream>

#include "sim/ScatterTable.h"

#include "GameFunctions.h"
#include "Internal.h"

namespace sim
{
	namespace
	{
		// Only the address matters: ConsoleLogVPrint compares its self pointer with this object
		// and never reads the contents.
		struct ConsoleObject
		{
			std::uint64_t unused{ 0 };
		};

		// Null for a movie that belongs to no menu. Like the helpers below that take State, it
		// does not lock; the callers hold recordMutex.
		Menu* MenuOfMovie(State& s, const void* movie)
		{
			for (auto& menu : s.menus)
				if (menu->movie == movie)
					return menu.get();
			return nullptr;
		}

		bool KnownInterface(State& s, const RE::GFxValue::ObjectInterface* objects)
		{
			for (auto& menu : s.menus)
				if (menu->objects == objects)
					return true;
			return false;
		}

		// The pointer is only looked up as a key and never followed, so a handle to an array
		// already freed gives null instead of a read of dead memory.
		MovieArray* ArrayOf(State& s, void* data)
		{
			const auto found = s.arrays.find(data);
			return found == s.arrays.end() ? nullptr : found->second.get();
		}

		void ReleaseArray(State& s, void* data);

		Value Decode(State& s, const RawValue& raw);

		RE::GFxValue::ValueType TypeOf(std::uint32_t type)
		{
			// Drops flags such as the managed bit, so a managed array still compares equal to
			// kArray.
			return static_cast<RE::GFxValue::ValueType>(type & static_cast<std::uint32_t>(RE::GFxValue::ValueType::kValueMask));
		}

		bool Managed(std::uint32_t type)
		{
			return (type & static_cast<std::uint32_t>(RE::GFxValue::ValueType::kManagedBit)) != 0;
		}

		// Reads only the member of the value's union that its type names.
		RawValue Raw(const RE::GFxValue& value)
		{
			RawValue raw;
			// The type is kept whole, with the managed bit, because ReleaseArray later uses that
			// bit to decide which items to release.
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

		// Makes a deep copy that no longer depends on the movie's arrays, so a recorded call stays
		// readable after they are released. An array that is not known decodes as an empty one,
		// and types without a case keep only their type.
		Value Decode(State& s, const RawValue& raw)
		{
			Value v;
			v.type = TypeOf(raw.type);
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

		// Drops one reference and frees the array at zero. Releasing an unknown array, or one
		// without references, is counted as an error and changes nothing else.
		void ReleaseArray(State& s, void* data)
		{
			auto* array = ArrayOf(s, data);
			if (!array || array->refs <= 0) {
				++s.scaleformErrors;
				return;
			}
			if (--array->refs > 0)
				return;
			// The items are moved out first, because erase destroys the array that holds them.
			// Each managed item then loses the reference its container held: an inner array at 2
			// goes to 1 and lives on, while one at 1 is freed in turn.
			auto items = std::move(array->items);
			s.arrays.erase(data);
			for (const auto& item : items)
				if (Managed(item.type))
					ReleaseArray(s, item.object);
		}

		// Table slots: what the kit never calls is counted as a fault.
		void GAME_ABI UnexpectedCall(void*)
		{
			std::lock_guard lock{ S().recordMutex };
			++S().scaleformErrors;
		}

		// The game owns its menus and movies and holds a reference to each: a count that
		// reaches zero was released once too often.
		void* GAME_ABI OverReleased(void* self, std::uint32_t)
		{
			std::lock_guard lock{ S().recordMutex };
			++S().scaleformErrors;
			// Nothing is destroyed; the object stays in the arena, so the fault is recorded while
			// other pointers to it keep working.
			return self;
		}

		// The array is stored under its own address, and that address is the handle given to the
		// caller. For an unknown movie or a null out, nothing is created and nothing is written.
		void GAME_ABI MovieCreateArray(void* self, RE::GFxValue* out)
		{
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			auto* menu = MenuOfMovie(s, self);
			if (!menu || !out)
				return;
			auto array = std::make_unique<MovieArray>();
			array->movie = menu->movie;
			// Taken before the move into the map, which leaves the local pointer empty.
			void* data = array.get();
			s.arrays.emplace(data, std::move(array));
			++s.arraysCreated;
			// Later calls on the value arrive with this interface, and KnownInterface accepts them
			// because it is the menu's own.
			out->_objectInterface = menu->objects;
			out->_type = static_cast<RE::GFxValue::ValueType>(static_cast<std::uint32_t>(RE::GFxValue::ValueType::kArray) |
															  static_cast<std::uint32_t>(RE::GFxValue::ValueType::kManagedBit));
			out->_value.obj = data;
		}

		// Runs nothing: it records the menu, the path and the arguments, and reports success. The
		// result is never written; the record only notes whether the caller passed one.
		bool GAME_ABI MovieInvoke(void* self, const char* name, RE::GFxValue* result, const RE::GFxValue* args,
			std::uint32_t numArgs)
		{
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			auto* menu = MenuOfMovie(s, self);
			if (!menu || !name)
				return false;
			Invocation call;
			call.menu = menu->name;
			call.path = name;
			call.hadResult = result != nullptr;
			// Arguments are decoded now, while the caller's strings and arrays still exist. With
			// numArgs 0, args is not touched.
			for (std::uint32_t i = 0; i < numArgs; ++i)
				call.args.push_back(Decode(s, args[i]));
			s.invocations.push_back(std::move(call));
			return true;
		}

		template <std::size_t N>
		void FillTable(std::array<void*, N>& table)
		{
			for (auto& slot : table)
				slot = reinterpret_cast<void*>(&UnexpectedCall);
			table[RE::GRefCountBase::kDestructor] = reinterpret_cast<void*>(&OverReleased);
		}

		// Placing an entry may move another, and growing moves them all.
		void FindEntries(State& s)
		{
			// Looks up every menu again instead of just the new one, since the stored pointers
			// lead into the map's entries array. Each key must already be in the map, as the
			// result of Find is used unchecked.
			for (auto& menu : s.menus) {
				const BorrowedKey key{ menu->key };
				menu->entry = &const_cast<MenuMap::Entry*>(s.ui->menuMap.Find(key.key))->value;
			}
		}
	}

	void CreateInterface(State& state)
	{
		FillTable(state.menuTable);
		FillTable(state.movieTable);
		// These two must come after FillTable, which writes every slot and would put
		// UnexpectedCall back.
		state.movieTable[RE::GFxMovieView::kCreateArray] = reinterpret_cast<void*>(&MovieCreateArray);
		state.movieTable[RE::GFxMovieView::kInvoke] = reinterpret_cast<void*>(&MovieInvoke);

		state.ui = state.arena.New<RE::UI>();
		state.menuSentinel = state.arena.New<MenuMap::Entry>();
		// The map begins with no capacity; the first OpenMenu gives it 8 slots.
		ResetTable<RE::BSFixedString, RE::UIMenuEntry>(state.ui->menuMap, nullptr, 0, state.menuSentinel);
		WriteGlobal(state, Global::kUI, state.ui);
		state.consoleObject = state.arena.New<ConsoleObject>();
		WriteGlobal(state, Global::kConsole, state.consoleObject);
		state.camera = state.arena.New<RE::PlayerCamera>();
		state.cameraState = state.arena.New<RE::TESCameraState>();
		// One reference belongs to the camera's currentState, set just below.
		state.cameraState->refCount = 1;
		state.cameraState->id = 9;  // third person
		state.camera->currentState = state.cameraState;
		WriteGlobal(state, Global::kCamera, state.camera);
	}

	// An open menu is returned as it is, a closed one comes back as the same object, and an
	// unknown name creates a menu with its movie. Names must match exactly here, whereas
	// FindOpenMenu compares them with FoldedEqual.
	RE::IMenu* OpenMenu(const std::string& name)
	{
		auto& s = S();
		std::lock_guard lock{ s.recordMutex };
		for (auto& menu : s.menus)
			if (menu->name == name) {
				if (!menu->open) {
					// The reference parked by CloseMenu moves back into the map entry, so closing
					// and reopening leaves the count unchanged.
					menu->entry->menu = RE::GPtr<RE::IMenu>::Adopt(std::exchange(menu->held, nullptr));
					menu->open = true;
				}
				return menu->menu;
			}
		auto menu = std::make_unique<Menu>();
		menu->name = name;
		menu->menu = s.arena.New<RE::IMenu>();
		menu->menu->refCounted.vtable = s.menuTable.data();
		// This single reference is the one the map entry adopts below.
		menu->menu->refCounted.refCount = 1;
		menu->movie = s.arena.New<RE::GFxMovieView>();
		menu->movie->refCounted.vtable = s.movieTable.data();
		menu->movie->refCounted.refCount = 1;  // the menu's
		::new (&menu->menu->uiMovie) RE::GPtr<RE::GFxMovieView>(RE::GPtr<RE::GFxMovieView>::Adopt(menu->movie));
		menu->objects = s.arena.New<RE::GFxValue::ObjectInterface>();
		menu->objects->_movieRoot = reinterpret_cast<RE::GFxMovieRoot*>(menu->movie);
		menu->open = true;

		// The map's key keeps a reference of the pool; the map's entry holds the open menu's.
		auto& map = s.ui->menuMap;
		// Keeps the map at most three quarters full, counting the new menu. The first menu (4 > 0)
		// creates 8 slots; the 6th still fits (24 > 24 is false) and the 7th (28 > 24) grows the
		// map to 16.
		if ((map.size() + 1) * 4 > map.capacity * 3) {
			const auto capacity = map.capacity ? map.capacity * 2 : 8;
			MoveTable(map, s.arena.NewArray<MenuMap::Entry>(capacity), capacity);
		}
		menu->key = Game::Get().Intern(name);
		const Undestroyed<RE::UIMenuEntry> entry{ RE::GPtr<RE::IMenu>::Adopt(menu->menu), nullptr };
		PlaceEntry(map, BorrowedKey{ menu->key }.key, entry.value);
		// Must precede FindEntries, which walks s.menus and so also sets the entry pointer of the
		// new menu. The local pointer is empty from here on, hence the return through back().
		s.menus.push_back(std::move(menu));
		FindEntries(s);
		return s.menus.back()->menu;
	}

	// The map entry stays in place with an empty menu pointer, so a reader of the map finds the
	// name but no menu. Closing an unknown or already closed menu does nothing.
	void CloseMenu(const std::string& name)
	{
		auto& s = S();
		std::lock_guard lock{ s.recordMutex };
		for (auto& menu : s.menus)
			if (menu->name == name && menu->open) {
				// release gives up the pointer without lowering the count; held now carries that
				// reference until the menu is opened again.
				menu->held = menu->entry->menu.release();
				menu->open = false;
			}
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

	std::uint32_t RefCount(const RE::IMenu* menu)
	{
		// Read atomically, as other threads may be changing the count; a null menu gives 0.
		return menu ? std::atomic_ref<const std::uint32_t>{ menu->refCounted.refCount }.load() : 0;
	}

	std::uint32_t RefCount(const RE::GFxMovieView* movie)
	{
		return movie ? std::atomic_ref<const std::uint32_t>{ movie->refCounted.refCount }.load() : 0;
	}

	// Compares only the member that the type names. Numbers must match exactly, arrays item by
	// item and in order, and types without a payload, such as null, are equal by type alone.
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

	// Renders a value for messages: an array of 1, "a" and true becomes [1, "a", true]. Numbers
	// use the stream's default six significant digits, so two values that differ further down can
	// print alike. Strings are quoted but not escaped.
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

	// The reference is bound without the lock, but the elements are copied under it, so the caller
	// gets a snapshot that later calls do not change.
	template <class T>
	static std::vector<T> CopyOf(const std::vector<T>& records)
	{
		std::lock_guard lock{ S().recordMutex };
		return records;
	}

	std::vector<Invocation> Invocations() { return CopyOf(S().invocations); }
	std::vector<Notification> Notifications() { return CopyOf(S().notifications); }
	// The pending texts only: DrainNotifications empties this list, while Notifications keeps its
	// records.
	std::vector<std::string> QueuedNotifications() { return CopyOf(S().queued); }
	std::vector<std::string> ConsoleLines() { return CopyOf(S().console); }
	std::vector<std::string> PlayedSounds() { return CopyOf(S().sounds); }
	std::vector<std::string> UnplayableSounds() { return CopyOf(S().unplayable); }
	std::vector<Cast> Casts() { return CopyOf(S().casts); }
	std::vector<ExperienceAward> ExperienceAwards() { return CopyOf(S().awards); }

	RecordMark MarkRecords()
	{
		const auto& s = S();
		std::lock_guard lock{ s.recordMutex };
		// All sizes are read under one lock, so they describe the same moment. The order must
		// match the fields of RecordMark.
		return { s.invocations.size(), s.notifications.size(), s.dropped, s.console.size(), s.sounds.size(),
			s.unplayable.size(), s.casts.size(), s.awards.size() };
	}

	template <class T>
	static std::vector<T> TailOf(const std::vector<T>& records, std::size_t mark)
	{
		// The mark is capped at the current size, because ForgetRecords may have shortened the
		// list: with a mark of 5 and 2 records left, the range starts at the end and is empty.
		return { records.begin() + static_cast<std::ptrdiff_t>(std::min(mark, records.size())), records.end() };
	}

	Records RecordsSince(const RecordMark& mark)
	{
		const auto& s = S();
		std::lock_guard lock{ s.recordMutex };
		// The drop count is capped for the same reason: a mark of 3 against a count reset to 0
		// gives 0 rather than wrapping around.
		return { TailOf(s.invocations, mark.invocations), TailOf(s.notifications, mark.notifications),
			s.dropped - std::min(mark.dropped, s.dropped), TailOf(s.console, mark.console), TailOf(s.sounds, mark.sounds),
			TailOf(s.unplayable, mark.unplayable), TailOf(s.casts, mark.casts), TailOf(s.awards, mark.awards) };
	}

	// Leaves the queue of pending notifications, the live arrays and their counters, and the skill
	// experience alone. A text still queued can therefore cause a drop after this call.
	void ForgetRecords()
	{
		auto& s = S();
		std::lock_guard lock{ s.recordMutex };
		s.invocations.clear();
		s.notifications.clear();
		s.dropped = 0;
		s.console.clear();
		s.sounds.clear();
		s.unplayable.clear();
		s.casts.clear();
		s.awards.clear();
	}

	// Arrays that still hold a reference. A number that stays up after a caller has finished
	// points to references it did not release.
	std::size_t LiveMovieArrays()
	{
		std::lock_guard lock{ S().recordMutex };
		return S().arrays.size();
	}
	// A running total; freeing an array does not lower it.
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
		// Once the queue is empty, a text dropped as a duplicate before is accepted again.
		S().queued.clear();
	}
	float SkillExperience(RE::ActorValue skill)
	{
		std::lock_guard lock{ S().recordMutex };
		const auto& experience = S().experience;
		const auto found = experience.find(static_cast<std::int32_t>(skill));
		// A skill without an entry reads as 0.
		return found == experience.end() ? 0.0F : found->second;
	}

	void SetConsolePresent(bool present)
	{
		auto& s = S();
		// Only the global changes. The object stays, so making the console present again restores
		// the same address.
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
		// Appends a raw copy of the value. An unknown interface is counted as an error, while an
		// unknown array only returns false.
		bool GAME_ABI GFxArrayPushBack(RE::GFxValue::ObjectInterface* self, void* data, const RE::GFxValue& value)
		{
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			if (!KnownInterface(s, self)) {
				++s.scaleformErrors;
				return false;
			}
			auto* items = ArrayOf(s, data);
			if (!items)
				return false;
			// For a string this copies the pointer and not the text, so the text must stay alive
			// until MovieInvoke decodes the array.
			const RawValue raw = Raw(value);
			// The container takes its own reference to a nested array, so the caller may release
			// its value afterwards. ReleaseArray gives this reference back when the container is
			// freed.
			if (value.IsManaged())
				if (auto* inner = ArrayOf(s, raw.object))
					++inner->refs;
			items->items.push_back(raw);
			return true;
		}

		void GAME_ABI GFxObjectAddRef(RE::GFxValue::ObjectInterface* self, RE::GFxValue*, void* object)
		{
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			// An unknown interface and an unknown array are treated alike here: both end as one
			// error.
			auto* array = KnownInterface(s, self) ? ArrayOf(s, object) : nullptr;
			if (array)
				++array->refs;
			else
				++s.scaleformErrors;
		}

		void GAME_ABI GFxObjectRelease(RE::GFxValue::ObjectInterface* self, RE::GFxValue*, void* object)
		{
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			if (!KnownInterface(s, self)) {
				++s.scaleformErrors;
				return;
			}
			ReleaseArray(s, object);
		}

		void GAME_ABI DebugNotification(const char* text, const char* sound, bool cancelIfAlreadyQueued)
		{
			if (!text)
				return;
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			// A text sent twice with the flag set is queued once, and the second only raises the
			// drop count. Without the flag, duplicates are queued and recorded.
			if (cancelIfAlreadyQueued && std::find(s.queued.begin(), s.queued.end(), text) != s.queued.end()) {
				++s.dropped;
				return;
			}
			s.queued.emplace_back(text);
			s.notifications.push_back(Notification{ text, sound != nullptr, cancelIfAlreadyQueued });
		}

		void GAME_ABI PlaySound(const char* editorID)
		{
			auto& s = S();
			const std::string id = editorID ? editorID : "";
			// The lookup takes and releases the editor-ID lock before recordMutex is taken, so the
			// two are not held together here. A null editorID has become an empty ID, which finds
			// no form and lands in unplayable.
			auto* form = FindByEditorID(s, id);
			std::lock_guard lock{ s.recordMutex };
			if (!form || form->GetFormType() != RE::FormType::SoundRecord)
				s.unplayable.push_back(id);
			else
				s.sounds.push_back(id);
		}

		// printf over the game's argument list: each conversion takes its next 8-byte slot. The
		// format is the caller's, as it is for the game's own console.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
		void GAME_ABI ConsoleLogVPrint(RE::ConsoleLog* self, const char* format, GAME_VA_LIST args)
		{
			auto& s = S();
			// Anything but the console created at startup is ignored without a record, as is a
			// null format.
			if (!self || static_cast<void*>(self) != s.consoleObject || !format)
				return;
			std::string line;
			for (const char* p = format; *p;) {
				if (*p != '%') {
					line += *p++;
					continue;
				}
				const char* start = p++;
				if (*p == '%') {
					line += '%';
					++p;
					continue;
				}
				// Set by the l, z, j and t length marks, it makes the integer cases below read the
				// full 8-byte slot, as for %zu or %lld; %d and %hd read an int.
				bool wide = false;
				for (; *p && std::strchr("-+ #0123456789.lhzjt", *p); ++p)
					wide = wide || *p == 'l' || *p == 'z' || *p == 'j' || *p == 't';
				// The format ended inside a conversion: the unfinished part is left out, and the
				// text gathered so far is still logged.
				if (!*p)
					break;
				const char conversion = *p++;
				// The whole conversion with its flags, width and precision, such as %05.1f, is
				// passed on so that snprintf does the formatting.
				const std::string directive(start, p);
				const auto put = [&](auto value) {
					// The first call only measures and the second writes. The buffer has one extra
					// character for the terminating null, which append leaves out.
					const int length = std::snprintf(nullptr, 0, directive.c_str(), value);
					if (length <= 0)
						return;
					std::string piece(static_cast<std::size_t>(length) + 1, '\0');
					std::snprintf(piece.data(), piece.size(), directive.c_str(), value);
					line.append(piece.data(), static_cast<std::size_t>(length));
				};
				switch (conversion) {
				case 'd':
				case 'i':
				case 'c':
					if (wide)
						put(va_arg(args, long long));
					else
						put(va_arg(args, int));
					break;
				case 'u':
				case 'x':
				case 'X':
				case 'o':
					if (wide)
						put(va_arg(args, unsigned long long));
					else
						put(va_arg(args, unsigned));
					break;
				case 's': {
					const char* text = va_arg(args, const char*);
					// A null string still uses up its slot, so the arguments after it stay in
					// step.
					put(text ? text : "(null)");
					break;
				}
				case 'p':
					put(va_arg(args, void*));
					break;
				// All other letters, such as f, g and e, are read as a double.
				default:
					put(va_arg(args, double));
					break;
				}
			}
			// Locked only once the line is complete, so formatting does not hold up other threads,
			// and each call adds exactly one line.
			std::lock_guard lock{ s.recordMutex };
			s.console.push_back(std::move(line));
		}
#pragma GCC diagnostic pop
	}
}
