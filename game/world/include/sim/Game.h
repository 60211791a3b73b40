#pragma once
// The simulated game: its executable image, its address data, its clock and core services.
//
// Boot maps the module image as a memory file (header, code, data; see docs/ARCHITECTURE.md),
// fills it with a 14-byte jump per game function, the global slots and the machine code of the
// four functions that hold the hook sites, and publishes their ids in the address data. The
// game's objects (forms, references, nodes) are laid out as platform/include/RE declares them
// and live until the next Boot; the game never runs a destructor of them, as it owns them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "REL/Version.h"
#include "RE/Skyrim.h"
#include "sim/Ref.h"
#include "sim/Sites.h"

namespace sim
{
	struct State;

	struct GameOptions
	{
		REL::GameVersion version{ 1, 6, 1170, 0 };
		std::string moduleName;  // empty: $SKSE_RUNTIME, else "SkyrimSE.exe"
		SiteOptions sites;       // the build's site-holding functions
	};

	// Bits of Game::DamageSiteMismatch: bit n for general register n (rax 0, rcx 1, rdx 2,
	// rbx 3, rsp 4, rbp 5, rsi 6, rdi 7, r8..r15 8..15, r11 meaning "not rsp + D"), bit 16 + n
	// for xmm n. RCX and XMM0 are free for the capture; they are never compared.
	inline constexpr std::uint32_t kMismatchXmmShift = 16;
	[[nodiscard]] std::string MismatchText(std::uint32_t mask);

	// One impact record of a projectile.
	struct ImpactRecord
	{
		RE::NiPoint3 point;
		RE::NiNode* node{ nullptr };  // the node the game reports as struck
		// The reference struck; the target's handle unless `noCollidee` or `collidee` is set.
		bool noCollidee{ false };
		RE::ObjectRefHandle collidee{};
		RE::ImpactResult result{ RE::ImpactResult::kStick };
	};

	// One arrow, as the game builds it when it strikes.
	struct Shot
	{
		Ref shooter;  // null: the projectile names no shooter
		Ref target;
		RE::TESObjectWEAP* weapon{ nullptr };
		RE::TESAmmo* ammo{ nullptr };
		RE::FormType type{ RE::FormType::ProjectileArrow };
		std::uint32_t flags{ 0 };
		float livingTime{ 0.5F };
		float distanceMoved{ 1000.0F };
		RE::NiPoint3 velocity{ 0.0F, 2000.0F, 0.0F };
		RE::ImpactResult impactResult{ RE::ImpactResult::kStick };
		std::vector<ImpactRecord> impacts;  // empty: the projectile has no impact record
		float damage{ 10.0F };              // the hit data's total damage
		// The hit position; the first impact's point when not set.
		bool hitPositionSet{ false };
		RE::NiPoint3 hitPosition;
		RE::BGSImpactData* gameImpact{ nullptr };  // what the game's impact-data function answers

		// One impact at `point` on `target`, optionally reporting `node` as struck.
		[[nodiscard]] static Shot At(Ref shooter, Ref target, RE::NiPoint3 point,
			RE::NiNode* node = nullptr);
	};

	// The projectile and hit data of a shot that has struck but whose hit is not yet processed.
	struct Strike
	{
		RE::Projectile* projectile{ nullptr };
		RE::HitData* hit{ nullptr };
		bool virtualCalled{ false };             // the projectile's 0x5C0 operation ran
		std::uintptr_t projectileCallResult{ 0 };  // what the projectile-impact function got back
		RE::ImpactResult resultAtVirtualCall{ RE::ImpactResult::kNone };
	};

	// What the game ended with for one shot.
	struct ShotResult
	{
		Strike strike;
		float damageApplied{ 0.0F };                 // taken off the target's health
		RE::BGSImpactData* impactUsed{ nullptr };    // what the impact-data call answered the game
		bool hitProcessed{ false };                  // the game's hit-data function ran
		bool gameImpactFunctionCalled{ false };      // the game's impact-data function itself ran
		bool impactArgumentsIntact{ true };          // it saw the arguments its caller passed
		bool hitContextIntact{ true };               // the hit-data function saw its caller's context
		bool hitResultIntact{ true };                // the hit-data call's caller got its result back
		RE::ImpactResult projectileImpactResult{ RE::ImpactResult::kNone };
		RE::ImpactResult impactRecordResult{ RE::ImpactResult::kNone };  // of the first record
		std::uint32_t damageSiteMismatch{ 0 };
		// Calls of the hit-data and impact-data functions that arrived with the stack misaligned.
		std::size_t misalignedCalls{ 0 };
	};

	// The runtime this program is, when the program itself is the game module: on Windows the
	// version resource of the executable, which Boot must be given. Nullopt on Linux, where the
	// game maps an image of any runtime.
	[[nodiscard]] std::optional<REL::GameVersion> FixedRuntime();

	class Game
	{
	public:
		// Maps a fresh game; a second Boot in the same process tears the first down.
		static Game& Boot(const GameOptions& options = {});
		[[nodiscard]] static Game& Get();
		[[nodiscard]] static bool Booted() noexcept;
		// Unmaps the image and drops every object. Boot does this itself.
		static void Shutdown() noexcept;

		// The address library of the game's runtime under <gameDir>/Data/SKSE/Plugins, in its
		// format and with its file name (sim/AddressData.h); returns the path written.
		std::filesystem::path WriteAddressData(const std::filesystem::path& gameDir) const;
		[[nodiscard]] std::vector<std::pair<std::uint64_t, std::uint64_t>> AddressEntries() const;
		// What the store leaves beside the game's executable, in <gameDir>: steam_api64.dll for a
		// Steam runtime, nothing for GOG's (a file left by another runtime is removed).
		void WriteStoreFiles(const std::filesystem::path& gameDir) const;

		[[nodiscard]] const REL::GameVersion& Version() const noexcept;
		// The records' layout of that version (members that moved at 1.6.629).
		[[nodiscard]] RE::Layout RecordLayout() const noexcept;
		[[nodiscard]] const std::string& ModuleName() const noexcept;
		[[nodiscard]] std::uintptr_t ModuleBase() const noexcept;
		[[nodiscard]] std::size_t ModuleSize() const noexcept;
		// Base + offset of a published id; 0 when the id is not published.
		[[nodiscard]] std::uintptr_t AddressOf(std::uint64_t id) const noexcept;
		[[nodiscard]] std::uintptr_t FunctionEntry(Site site) const noexcept;
		[[nodiscard]] std::uintptr_t SiteAddress(Site site) const noexcept;
		[[nodiscard]] std::uint64_t SiteId(Site site) const noexcept;
		[[nodiscard]] std::size_t SiteOffset(Site site) const noexcept;
		// What the site's call reaches before any patch (impact-data and hit-data sites): the
		// function's entry, which checks the stack's alignment and goes on to the game's code.
		[[nodiscard]] std::uintptr_t SiteCallTarget(Site site) const noexcept;
		// The function the site calls in the game's own code (the impact-data and hit-data sites),
		// whether or not another plug-in has hooked the call; 0 for the other sites.
		[[nodiscard]] std::uintptr_t SiteCallee(Site site) const noexcept;
		// How often the handler of the plug-in that hooked the call before ours was called.
		[[nodiscard]] std::uint64_t ChainedCalls(Site site) const noexcept;
		// Writes bytes into the image whatever its protection (tests patch sites by hand).
		void PatchCode(std::uintptr_t address, std::span<const std::uint8_t> bytes);
		// What an executable file of this build holds: the code as it stands, where it and the
		// data lie from the module's base, and from where on the data's page is never used.
		struct FileLayout
		{
			std::uint64_t codeOffset{ 0 };
			std::span<const std::uint8_t> code;
			std::uint64_t dataOffset{ 0 };
			std::size_t dataSize{ 0 };
			std::size_t dataUnused{ 0 };  // from the data's start
		};
		[[nodiscard]] FileLayout File() const noexcept;
		// A stretch of the image's code pages that nothing uses, for tests' own machine code.
		[[nodiscard]] std::uintptr_t ScratchCode() const noexcept;
		[[nodiscard]] std::size_t ScratchCodeSize() const noexcept;

		// The performance counter; time moves only when told.
		[[nodiscard]] std::int64_t Clock() const noexcept;
		[[nodiscard]] std::int64_t ClockFrequency() const noexcept;
		void AdvanceClock(std::int64_t ticks) noexcept;

		// The string pool: texts equal ignoring case share one pooled pointer (the first spelling).
		// Intern counts one reference for the caller; Release drops one.
		[[nodiscard]] const char* Intern(std::string_view text);
		void ReleaseString(const char* pooled) noexcept;
		[[nodiscard]] std::uint32_t StringRefs(const char* pooled) const noexcept;  // 0: not pooled
		[[nodiscard]] std::size_t PooledStrings() const noexcept;
		[[nodiscard]] std::size_t StringPoolErrors() const noexcept;  // releases of texts not pooled

		// The game's heap. When refusing, every allocation answers null.
		void SetHeapRefuses(bool refuses) noexcept;
		[[nodiscard]] std::size_t HeapLiveBlocks() const noexcept;
		[[nodiscard]] std::size_t HeapErrors() const noexcept;  // frees of blocks not allocated

		// The editor-ID table; every form built with an editor ID is in it.
		[[nodiscard]] RE::BSTHashMap<RE::BSFixedString, RE::TESForm*>* EditorIDTable() noexcept;
		void AddEditorID(RE::TESForm* form, std::string_view editorID);
		// Drops the table itself: the game then has none (its global slot reads null).
		void RemoveEditorIDTable() noexcept;
		// The table's lock, which the game's writers hold for writing; and how many read locks
		// of the game's locks were taken so far.
		[[nodiscard]] RE::BSReadWriteLock* EditorIDTableLock() noexcept;
		[[nodiscard]] std::size_t ReadLocksTaken() const noexcept;

		// References and their handles. A handle lookup counts one reference for the caller.
		[[nodiscard]] RE::ObjectRefHandle HandleOf(Ref reference) const noexcept;
		[[nodiscard]] RE::TESObjectREFR* Resolve(RE::ObjectRefHandle handle) const noexcept;  // uncounted
		void InvalidateHandle(RE::ObjectRefHandle handle) noexcept;
		[[nodiscard]] std::uint32_t RefCount(Ref reference) const noexcept;
		// Counts that reached 0 and had the game delete the reference (the world holds one each).
		[[nodiscard]] std::size_t ReferencesDeleted() const noexcept;

		// One arrow, played through the image's machine code as the game does: the damage
		// function, the projectile-impact function, then the hit-data function, which asks the
		// impact-data function for the impact. Strike runs the first two, ProcessHit the rest.
		ShotResult FireArrow(const Shot& shot);
		// The shot's projectile alone, as the game allocates it (its size is the running layout's).
		[[nodiscard]] RE::Projectile* MakeProjectile(const Shot& shot);
		Strike StrikeWith(const Shot& shot);
		ShotResult ProcessHit(const Strike& strike);
		// The strike's projectile and hit data are done with, as the game frees an arrow once its
		// hit is processed: its handle names nothing, and the next strikes reuse its storage, so
		// that a program playing arrows without end keeps its memory.
		void Forget(const Strike& strike);
		// The damage function alone, with the hit-data record in R13; returns the mismatch mask.
		std::uint32_t RunDamageFunction(RE::HitData* hit);
		[[nodiscard]] std::uint32_t DamageSiteMismatch() const noexcept;  // of the last run
		[[nodiscard]] std::size_t DamageFunctionRuns() const noexcept;
		// Calls of the functions the E8 sites reach that arrived with RSP + 8 not 16-byte aligned.
		[[nodiscard]] std::size_t MisalignedCalls() const noexcept;

		[[nodiscard]] State& state() noexcept { return *_state; }
		[[nodiscard]] const State& state() const noexcept { return *_state; }

		Game(const Game&) = delete;
		Game& operator=(const Game&) = delete;
		~Game();

	private:
		explicit Game(const GameOptions& options);
		std::unique_ptr<State> _state;
	};
}
