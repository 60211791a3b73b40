// The user interface: its menus, their movies and the Scaleform arrays the floating text hands
// them. The UI holds its menus in its menu map, a game hash table keyed by pooled names; menus
// and movies are counted Scaleform objects with tables of their own, which the kit calls by index.
#include "sim/Feedback.h"

#include <atomic>
#include <memory>
#include <new>
#include <utility>

#include "sim/ScatterTable.h"

#include "GameFunctions.h"
#include "Interface.h"
#include "State.h"

namespace sim
{
	namespace
	{
		// The helpers here that take the state do not lock. Their callers already hold
		// recordMutex, and a std::mutex must not be locked twice by one thread.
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

		MovieArray* ArrayOf(State& s, void* data)
		{
			// An array's own address is its key, so a pointer from the caller is only compared
			// here and not followed until the map knows it. One already released gives null.
			const auto found = s.arrays.find(data);
			return found == s.arrays.end() ? nullptr : found->second.get();
		}

		void ReleaseArray(State& s, void* data);

		Value Decode(State& s, const RawValue& raw);

		RE::GFxValue::ValueType TypeOf(std::uint32_t type)
		{
			// Strips the flag bits, so a managed array, whose type is kArray with kManagedBit set,
			// still decodes as kArray.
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
			// Keeps the whole type, flags included: ReleaseArray later reads the managed bit from
			// it to decide whether an item holds a reference.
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

		// Makes a copy that owns its text and nested items, so a recorded invocation stays
		// readable after the arrays passed to it are released. An array that is no longer known
		// decodes with no items.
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

		// Drops one reference and destroys the array when none is left, then does the same for the
		// managed items it held. If an array is pushed into another, it has two references; its
		// creator's release leaves one, and the outer array's end takes the last.
		void ReleaseArray(State& s, void* data)
		{
			auto* array = ArrayOf(s, data);
			if (!array || array->refs <= 0) {
				++s.scaleformErrors;
				return;
			}
			if (--array->refs > 0)
				return;
			// The items are moved out first because erasing the map's entry destroys the array.
			// Erasing before the recursion also means the nested calls cannot disturb an iterator
			// or array still in use here.
			auto items = std::move(array->items);
			s.arrays.erase(data);
			for (const auto& item : items)
				if (Managed(item.type))
					ReleaseArray(s, item.object);
		}

		// Table slots: what the kit never calls is counted as a fault.
		void GAME_ABI UnexpectedCall(void*)
		{
			std::lock_guard lock{ BootedState().recordMutex };
			++BootedState().scaleformErrors;
		}

		// The game owns its menus and movies and holds a reference to each: a count that
		// reaches zero was released once too often.
		void* GAME_ABI OverReleased(void* self, std::uint32_t)
		{
			std::lock_guard lock{ BootedState().recordMutex };
			++BootedState().scaleformErrors;
			return self;
		}

		// The new array starts with one reference, which passes to the value in out through the
		// managed bit. The fields are written directly, so out must not hold a managed value
		// beforehand: nothing releases it.
		void GAME_ABI MovieCreateArray(void* self, RE::GFxValue* out)
		{
			auto& s = BootedState();
			std::lock_guard lock{ s.recordMutex };
			auto* menu = MenuOfMovie(s, self);
			if (!menu || !out)
				return;
			auto array = std::make_unique<MovieArray>();
			array->movie = menu->movie;
			// Taken before the move below, which leaves the local pointer null.
			void* data = array.get();
			s.arrays.emplace(data, std::move(array));
			++s.arraysCreated;
			out->_objectInterface = menu->objects;
			out->_type = static_cast<RE::GFxValue::ValueType>(static_cast<std::uint32_t>(RE::GFxValue::ValueType::kArray) |
															  static_cast<std::uint32_t>(RE::GFxValue::ValueType::kManagedBit));
			out->_value.obj = data;
		}

		// Records the call instead of running any script. The result is never written, only
		// whether one was asked for. An unknown movie or a null name returns false and leaves no
		// record.
		bool GAME_ABI MovieInvoke(void* self, const char* name, RE::GFxValue* result, const RE::GFxValue* args,
			std::uint32_t numArgs)
		{
			auto& s = BootedState();
			std::lock_guard lock{ s.recordMutex };
			auto* menu = MenuOfMovie(s, self);
			if (!menu || !name)
				return false;
			Invocation call;
			call.menu = menu->name;
			call.path = name;
			call.hadResult = result != nullptr;
			// Strings pushed into arrays earlier are read at this point, through the pointers kept
			// in their raw values.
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
			// Must follow the loop, which fills every slot, this one included.
			table[RE::GRefCountBase::kDestructor] = reinterpret_cast<void*>(&OverReleased);
		}

		// Placing an entry may move another, and growing moves them all.
		void FindEntries(State& s)
		{
			for (auto& menu : s.menus) {
				const BorrowedKey key{ menu->key };
				// The look-up's result is used unchecked, so each menu in the list must already
				// have its key in the map. OpenMenu therefore places the entry before it adds the
				// menu to the list and calls this.
				menu->entry = &const_cast<MenuMap::Entry*>(s.ui->menuMap.Find(key.key))->value;
			}
		}
	}

	void CreateInterface(State& state)
	{
		FillTable(state.menuTable);
		FillTable(state.movieTable);
		// The two implemented slots are set after the fill, which would otherwise overwrite them.
		state.movieTable[RE::GFxMovieView::kCreateArray] = reinterpret_cast<void*>(&MovieCreateArray);
		state.movieTable[RE::GFxMovieView::kInvoke] = reinterpret_cast<void*>(&MovieInvoke);

		state.ui = state.arena.New<RE::UI>();
		state.menuSentinel = state.arena.New<MenuMap::Entry>();
		// The map starts with no storage at all; the first OpenMenu allocates its eight entries.
		ResetTable<RE::BSFixedString, RE::UIMenuEntry>(state.ui->menuMap, nullptr, 0, state.menuSentinel);
		WriteGlobal(state, Global::kUI, state.ui);
	}

	// A name seen before gives back the same menu object, reopened if it was closed. Only a new
	// name allocates a menu and its movie, each with a count of one.
	RE::IMenu* OpenMenu(const std::string& name)
	{
		auto& s = BootedState();
		std::lock_guard lock{ s.recordMutex };
		for (auto& menu : s.menus)
			if (menu->name == name) {
				if (!menu->open) {
					// Hands the reference kept while closed back to the map's entry. The count
					// does not change, and held becomes null so that the reference has one owner.
					menu->entry->menu = RE::GPtr<RE::IMenu>::Adopt(std::exchange(menu->held, nullptr));
					menu->open = true;
				}
				return menu->menu;
			}
		auto menu = std::make_unique<Menu>();
		menu->name = name;
		menu->menu = s.arena.New<RE::IMenu>();
		menu->menu->refCounted.vtable = s.menuTable.data();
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
		// Keeps the table at most three quarters full. With capacity 8, a sixth entry gives 24
		// against 24 and fits; a seventh gives 28 and doubles the table to 16. Capacity 0 always
		// grows, to 8.
		if ((map.size() + 1) * 4 > map.capacity * 3) {
			const auto capacity = map.capacity ? map.capacity * 2 : 8;
			MoveTable(map, s.arena.NewArray<MenuMap::Entry>(capacity), capacity);
		}
		menu->key = Game::Get().Intern(name);
		// Adopt takes over the count of one set above without raising it, so the map's entry
		// becomes the open menu's only holder.
		const Undestroyed<RE::UIMenuEntry> entry{ RE::GPtr<RE::IMenu>::Adopt(menu->menu), nullptr };
		PlaceEntry(map, BorrowedKey{ menu->key }.key, entry.value);
		s.menus.push_back(std::move(menu));
		FindEntries(s);
		return s.menus.back()->menu;
	}

	void CloseMenu(const std::string& name)
	{
		auto& s = BootedState();
		std::lock_guard lock{ s.recordMutex };
		for (auto& menu : s.menus)
			if (menu->name == name && menu->open) {
				// Takes the reference out of the entry without lowering the count, so the menu
				// survives for the next OpenMenu. The entry itself stays in the map. Without the
				// test of open, a second close would replace held with the entry's null pointer.
				menu->held = menu->entry->menu.release();
				menu->open = false;
			}
	}

	// Ignores ASCII case, whereas OpenMenu and CloseMenu compare the exact spelling.
	RE::IMenu* FindOpenMenu(std::string_view name)
	{
		auto& s = BootedState();
		std::lock_guard lock{ s.recordMutex };
		for (auto& menu : s.menus)
			if (menu->open && FoldedEqual{}(menu->name, name))
				return menu->menu;
		return nullptr;
	}

	std::uint32_t RefCount(const RE::IMenu* menu)
	{
		// Read atomically because recordMutex is not taken here and does not guard the count.
		return menu ? std::atomic_ref<const std::uint32_t>{ menu->refCounted.refCount }.load() : 0;
	}

	std::uint32_t RefCount(const RE::GFxMovieView* movie)
	{
		return movie ? std::atomic_ref<const std::uint32_t>{ movie->refCounted.refCount }.load() : 0;
	}

	std::size_t LiveMovieArrays()
	{
		std::lock_guard lock{ BootedState().recordMutex };
		return BootedState().arrays.size();
	}
	std::size_t MovieArraysCreated()
	{
		std::lock_guard lock{ BootedState().recordMutex };
		return BootedState().arraysCreated;
	}
	std::size_t ScaleformErrors()
	{
		std::lock_guard lock{ BootedState().recordMutex };
		return BootedState().scaleformErrors;
	}

	namespace abi
	{
		// An interface that belongs to no menu counts as an error; an unknown array only returns
		// false.
		bool GAME_ABI GFxArrayPushBack(RE::GFxValue::ObjectInterface* self, void* data, const RE::GFxValue& value)
		{
			auto& s = BootedState();
			std::lock_guard lock{ s.recordMutex };
			if (!KnownInterface(s, self)) {
				++s.scaleformErrors;
				return false;
			}
			auto* items = ArrayOf(s, data);
			if (!items)
				return false;
			const RawValue raw = Raw(value);
			// A nested array gains a reference for its place in the outer one, which ReleaseArray
			// gives back when the outer array goes.
			if (value.IsManaged())
				if (auto* inner = ArrayOf(s, raw.object))
					++inner->refs;
			items->items.push_back(raw);
			return true;
		}

		void GAME_ABI GFxObjectAddRef(RE::GFxValue::ObjectInterface* self, RE::GFxValue*, void* object)
		{
			auto& s = BootedState();
			std::lock_guard lock{ s.recordMutex };
			auto* array = KnownInterface(s, self) ? ArrayOf(s, object) : nullptr;
			if (array)
				++array->refs;
			else
				++s.scaleformErrors;
		}

		void GAME_ABI GFxObjectRelease(RE::GFxValue::ObjectInterface* self, RE::GFxValue*, void* object)
		{
			auto& s = BootedState();
			std::lock_guard lock{ s.recordMutex };
			if (!KnownInterface(s, self)) {
				++s.scaleformErrors;
				return;
			}
			// An unknown array is counted as an error in there, so only the interface is checked
			// here.
			ReleaseArray(s, object);
		}
	}
}
