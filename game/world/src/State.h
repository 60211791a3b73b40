#pragma once
// Everything one booted game holds. Private to the simulated game's sources.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/Feedback.h"
#include "sim/Game.h"
#include "sim/World.h"

#include "Arena.h"
#include "Image.h"

namespace sim
{
	using EditorIDMap = RE::BSTHashMap<RE::BSFixedString, RE::TESForm*>;

	// One site-holding function as built.
	struct SiteFunction
	{
		std::uint64_t id{ 0 };
		std::size_t entry{ 0 };         // offset of the function from the image's origin
		std::size_t offset{ 0 };        // of the site from the entry
		std::size_t tableOffset{ 0 };   // where the plug-in's table puts the site
		std::uintptr_t callee{ 0 };     // a call site's function in the game's code
		std::uintptr_t callTarget{ 0 }; // what the site's call reaches: the callee or a jump before it
		const std::uint64_t* chainedCalls{ nullptr };  // the count of another plug-in's handler
	};

	// The global slots, in image order.
	enum class Global : std::size_t
	{
		kUI,
		kPlayer,
		kCamera,
		kConsole,
		kEditorIDs,
		kEditorIDLock,  // the lock object itself, not a pointer
	};

	// A pooled text: the pool's record, then the characters (the count is in the record).
	struct PooledText
	{
		std::unique_ptr<std::uint64_t[]> block;
		RE::BSStringPool::Entry* entry{ nullptr };
	};

	// Hashing and comparing texts ignoring ASCII case, for look-ups that allocate nothing.
	struct FoldedHash
	{
		using is_transparent = void;
		std::size_t operator()(std::string_view text) const noexcept;
	};
	struct FoldedEqual
	{
		using is_transparent = void;
		bool operator()(std::string_view a, std::string_view b) const noexcept;
	};

	// Per-reference data the layouts do not hold.
	struct ReferenceInfo
	{
		RE::ObjectRefHandle handle;  // a reference stores none: the handle manager knows it
		RE::BSSimpleList<RE::ActiveEffect*>* activeEffects{ nullptr };
		RE::NiPoint3 velocity;
		bool dead{ false };
		RE::NiAVObject* root3D{ nullptr };
		std::string displayName;
		bool hasDisplayName{ false };
		std::map<std::int32_t, float> baseValues;
		float health{ 0.0F };
		std::array<RE::MagicCaster*, 4> casters{};
	};

	// A value pushed into a movie's array, kept raw: a string still points at the caller's
	// characters, which the movie reads only when the array is passed to an invoke.
	struct RawValue
	{
		std::uint32_t type{ 0 };
		double number{ 0.0 };
		bool boolean{ false };
		const char* string{ nullptr };
		void* object{ nullptr };
	};

	struct MovieArray
	{
		RE::GFxMovieView* movie{ nullptr };
		std::int32_t refs{ 1 };
		std::vector<RawValue> items;
	};

	// A menu the user interface knows. While it is open, the UI's menu map holds its one
	// reference; while it is closed, this record does.
	struct Menu
	{
		std::string name;
		RE::IMenu* menu{ nullptr };
		RE::GFxMovieView* movie{ nullptr };
		RE::GFxValue::ObjectInterface* objects{ nullptr };
		const char* key{ nullptr };         // the pooled name, held by the menu map
		RE::UIMenuEntry* entry{ nullptr };  // in the menu map
		RE::IMenu* held{ nullptr };         // the reference, while closed
		bool open{ false };
	};
	using MenuMap = RE::BSTHashMap<RE::BSFixedString, RE::UIMenuEntry>;

	// Table slot counts of the objects the game makes (the kit calls at most the indices it names).
	inline constexpr std::size_t kMenuTableSize = 0x10;
	inline constexpr std::size_t kMovieTableSize = 0x30;

	// The tables of the game's objects: each slot the game does not implement traps.
	struct GameTables
	{
		void** reference{ nullptr };        // TESObjectREFR (form type 61)
		void** actor{ nullptr };            // Actor and PlayerCharacter
		void** projectile{ nullptr };       // missiles and arrows
		void** handleRefObject{ nullptr };  // the counted part of every reference
		void** magicTarget{ nullptr };      // Actor's MagicTarget part
		void** actorValueOwner{ nullptr };  // Actor's ActorValueOwner part
		void** magicCaster{ nullptr };
		void** node{ nullptr };
		void** leaf{ nullptr };
		void** containerChanges{ nullptr };  // extra data, one table per type
		void** worn{ nullptr };
		void** wornLeft{ nullptr };
		void** extraDataList{ nullptr };  // from 1.6.629 an extra data list begins with a table
	};

	struct State
	{
		GameOptions options;
		std::string moduleName;
		Image image;
		Arena arena;
		std::map<std::uint64_t, std::uint64_t> addresses;  // published id -> offset
		SiteFunction sites[kSiteCount]{};
		std::size_t besideUsed{ 0 };  // of the image's page beside it (Image::Beside)

		std::atomic<std::int64_t> clock{ 1'000'000'000 };
		std::int64_t frequency{ 10'000'000 };

		// Strings, keyed by their first spelling, found ignoring case.
		mutable std::mutex stringMutex;
		std::unordered_map<std::string, PooledText, FoldedHash, FoldedEqual> strings;
		std::unordered_map<const char*, PooledText*> pooled;
		std::size_t stringErrors{ 0 };

		mutable std::mutex heapMutex;
		std::set<void*> heapBlocks;
		std::atomic<bool> heapRefuses{ false };
		std::size_t heapErrors{ 0 };

		// The editor-ID table and its sentinel, both in the arena (their keys are pooled strings).
		EditorIDMap* editorIDs{ nullptr };
		EditorIDMap::Entry* sentinel{ nullptr };
		std::atomic<std::size_t> readLocks{ 0 };  // read locks taken of any game lock
		void* memoryManager{ nullptr };

		std::uint32_t nextFormID{ kFirstFormID };
		std::vector<RE::TESForm*> forms;
		// Names of forms whose records hold no name field here (armour, ammunition).
		std::unordered_map<const RE::TESForm*, std::string> otherNames;

		// Handles: 0 names nothing; an invalidated handle stays out of the table.
		std::uint32_t nextHandle{ 0x100 };
		std::unordered_map<std::uint32_t, RE::TESObjectREFR*> handles;
		std::unordered_map<const RE::TESObjectREFR*, ReferenceInfo> references;
		std::set<std::pair<const RE::TESObjectREFR*, const RE::TESObjectREFR*>> invalidTargets;
		std::set<std::pair<const RE::TESObjectREFR*, const RE::TESObjectREFR*>> blockedSight;
		RE::PlayerCharacter* player{ nullptr };
		// Objects' tables, at the game's indices (Tables.cpp), and the layout of the version played.
		RE::Layout layout{ RE::Layout::kPost629 };
		GameTables tables;
		std::size_t referencesDeleted{ 0 };  // counts that reached 0 (the world always holds one)

		// Feedback and magic.
		mutable std::mutex recordMutex;
		std::vector<std::unique_ptr<Menu>> menus;
		RE::UI* ui{ nullptr };
		MenuMap::Entry* menuSentinel{ nullptr };
		std::array<void*, kMenuTableSize> menuTable{};
		std::array<void*, kMovieTableSize> movieTable{};
		std::unordered_map<void*, std::unique_ptr<MovieArray>> arrays;
		std::size_t arraysCreated{ 0 };
		std::size_t scaleformErrors{ 0 };
		std::vector<Invocation> invocations;
		std::vector<Notification> notifications;
		std::vector<std::string> queued;
		std::size_t dropped{ 0 };
		std::vector<std::string> console;
		void* consoleObject{ nullptr };
		std::vector<std::string> sounds;
		std::vector<std::string> unplayable;
		std::vector<Cast> casts;
		std::vector<ExperienceAward> awards;
		std::map<std::int32_t, float> experience;
		std::atomic<std::size_t> conditionEvaluations{ 0 };
		RE::PlayerCamera* camera{ nullptr };
		RE::TESCameraState* cameraState{ nullptr };

		// The arrow flow: what the game's functions saw during the current shot.
		void* hitContext{ nullptr };
		std::unordered_map<const RE::HitData*, RE::BGSImpactData*> gameImpacts;
		// Storage of forgotten strikes, by size, for the next ones (Game::Forget).
		std::unordered_map<std::size_t, std::vector<void*>> spareRecords;
		bool impactFunctionCalled{ false };
		bool impactArgumentsIntact{ true };
		RE::BGSImpactData* impactUsed{ nullptr };
		bool hitContextIntact{ true };
		bool hitProcessed{ false };
		float damageApplied{ 0.0F };
		bool virtualCalled{ false };
		RE::ImpactResult resultAtVirtualCall{ RE::ImpactResult::kNone };
	};

	// The booted game's state, for the game's functions that the kit calls without it; the game
	// must be booted.
	[[nodiscard]] State& BootedState();
	// Points a global slot of the image at `object`.
	void WriteGlobal(State& state, Global slot, const void* object) noexcept;
}
