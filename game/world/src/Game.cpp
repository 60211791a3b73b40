// Booting the game: the image with its jump slots, globals, matrix and site-holding functions,
// the address data that names them, and the services every object relies on.
#include "sim/Game.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "Arrow.h"
#include "Camera.h"
#include "Code.h"
#include "Console.h"
#include "EditorIDs.h"
#include "GameFunctions.h"
#include "Heap.h"
#include "Interface.h"
#include "Tables.h"
#include "World.h"
#include "sim/Runtimes.h"

namespace sim
{
	namespace
	{
		// Stays null until the constructor has returned, so Booted() is still false while the
		// world is being built, although Get() already answers through g_current.
		std::unique_ptr<Game> g_game;
		// Set from the start of construction: building the world already asks for the game.
		Game* g_current = nullptr;
		// The state of g_current, for free functions such as BootedState() that have no Game at
		// hand. The two are set and cleared together.
		State* g_state = nullptr;

		// The site-holding functions as the plug-in's table has them (src/HookSites.h): the
		// function's id and the site's offset in each id column (1.7.x keeps the AE ones), the id
		// under which the game publishes a call site's callee, and how far a moved build moves it.
		struct SiteRow
		{
			std::uint64_t seId;
			std::size_t seOffset;
			std::uint64_t aeId;
			std::size_t aeOffset;
			std::uint64_t calleeId;  // 0: not a call site
			std::size_t entry;
			// Added to the offset for every layout but kTable: the SE damage site goes from 1609
			// to 1621.
			std::size_t moved;
		};
		// Indexed by Site, so the rows must keep the order of kSiteNames and of the sites in the
		// state.
		constexpr SiteRow kSiteRows[kSiteCount] = {
			{ 42842, 1609, 44014, 1581, 0, ImageLayout::kDamageFunction, 12 },
			{ 36682, 852, 37690, 943, 990001, ImageLayout::kImpactFunction, 7 },
			{ 43013, 995, 44204, 980, 0, ImageLayout::kProjectileFunction, 20 },
			{ 36016, 2342, 36991, 2621, 990002, ImageLayout::kHitFunction, 9 },
		};
		constexpr std::string_view kSiteNames[kSiteCount] = { "damage", "impact-data", "projectile-impact", "hit-data" };

		// The position here decides the word: entry i is published at kGlobals + 8 * i, and
		// WriteGlobal finds the same word by its Global value. Reordering one without the other
		// would hand out the wrong object.
		constexpr REL::RuntimeSelector kGlobalIds[] = { RE::Offset::kUISingleton, RE::Offset::kPlayerCharacterSingleton,
			RE::Offset::kPlayerCameraSingleton, RE::Offset::kConsoleLogSingleton, RE::Offset::kAllFormsByEditorID,
			RE::Offset::kAllFormsByEditorIDLock };

		bool Newer(const REL::GameVersion& version)
		{
			// Any era other than SE takes the AE columns.
			return REL::EraOf(version) != REL::Era::kSE;
		}

		std::string ResolveName(const GameOptions& options)
		{
			// A name in the options wins over the environment; an unset or empty SKSE_RUNTIME
			// falls back to the default.
			if (!options.moduleName.empty())
				return options.moduleName;
			const char* runtime = std::getenv("SKSE_RUNTIME");
			return runtime && *runtime ? runtime : "SkyrimSE.exe";
		}

		// FF 25 00000000 <address>: jmp [rip + 0] to the 8 bytes after it.
		void WriteJump(std::uint8_t* at, const void* destination)
		{
			const std::uint8_t jump[6] = { 0xFF, 0x25, 0, 0, 0, 0 };
			std::memcpy(at, jump, sizeof jump);
			// Copied bytewise because offset 6 is not aligned for a pointer. The jump takes 6 + 8
			// = 14 bytes, which fits a 16-byte slot.
			const auto address = reinterpret_cast<std::uintptr_t>(destination);
			std::memcpy(at + 6, &address, sizeof address);
		}
	}

	State& BootedState()
	{
		// In a noexcept caller such as HeapAllocate this throw would end the process, so the game
		// must be booted before any of them runs.
		if (!g_state)
			throw std::logic_error("sim: the game is not booted");
		return *g_state;
	}

	void WriteGlobal(State& state, Global slot, const void* object) noexcept
	{
		state.image.as<const void*>(ImageLayout::kGlobals)[static_cast<std::size_t>(slot)] = object;
	}

	// Names the registers whose bits are set, separated by spaces: mask 0x9 gives "rax rbx", and 0
	// gives an empty text. Bits from kMismatchXmmShift upwards are numbered from xmm0.
	std::string MismatchText(std::uint32_t mask)
	{
		static constexpr const char* kNames[16] = { "rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi", "r8", "r9",
			"r10", "r11", "r12", "r13", "r14", "r15" };
		std::string text;
		for (std::uint32_t bit = 0; bit < 32; ++bit) {
			if (!(mask & (1U << bit)))
				continue;
			if (!text.empty())
				text += ' ';
			text += bit < kMismatchXmmShift ? kNames[bit] : "xmm" + std::to_string(bit - kMismatchXmmShift);
		}
		return text;
	}

	Shot Shot::At(Ref shooter, Ref target, RE::NiPoint3 point, RE::NiNode* node)
	{
		Shot shot;
		shot.shooter = shooter;
		shot.target = target;
		shot.impacts.push_back(ImpactRecord{ point, node, false, {}, RE::ImpactResult::kStick });
		return shot;
	}

	// The order matters: the image is mapped before anything takes an offset in it, the slots and
	// site rows exist before the code is built, and the objects come after the heap. If a step
	// throws, Boot clears the two globals, since the destructor does not run for an unfinished
	// object.
	Game::Game(const GameOptions& options) :
		_state(std::make_unique<State>())
	{
		auto& s = *_state;
		g_current = this;
		g_state = &s;
		s.options = options;
		s.moduleName = s.image.Map(ResolveName(options), !options.moduleName.empty(), options.version);

		// One 16-byte jump slot per game function, and two the sites call.
		std::size_t slot = 0;
		auto nextSlot = [&](const void* function) {
			if (slot == ImageLayout::kJumpSlotCount)
				throw std::logic_error("sim: out of jump slots");
			// Offsets count from the start of the image: the fourth slot lies at kJumpSlots + 48.
			const auto offset = ImageLayout::kJumpSlots + 16 * slot++;
			WriteJump(s.image.as<std::uint8_t>(offset), function);
			return offset;
		};
		// The version picks which of an id's columns becomes the key. The map holds image offsets,
		// not pointers.
		for (const auto& [id, function] : GameFunctions())
			s.addresses[id.Id(options.version)] = nextSlot(function);
		// These two slots get no id of their own; their absolute addresses go to BuildCode.
		const auto hitDataSlot = s.image.at(nextSlot(reinterpret_cast<const void*>(&HitDataFunction)));
		const auto impactDataSlot = s.image.at(nextSlot(reinterpret_cast<const void*>(&ImpactDataFunction)));

		for (std::size_t i = 0; i < std::size(kGlobalIds); ++i)
			s.addresses[kGlobalIds[i].Id(options.version)] = ImageLayout::kGlobals + 8 * i;
		const bool newer = Newer(options.version);
		s.addresses[RE::Offset::kWorldToCameraMatrix.Id(options.version)] = ImageLayout::kMatrix;

		const bool moved = options.sites.layout != SiteLayout::kTable;
		for (std::size_t i = 0; i < kSiteCount; ++i) {
			const auto& row = kSiteRows[i];
			const auto id = newer ? row.aeId : row.seId;
			const auto offset = newer ? row.aeOffset : row.seOffset;
			// Keeps the real offset beside the table's. For impact-data on SE a moved build has
			// 852 + 7 = 859 against 852; otherwise both are 852.
			s.sites[i] = SiteFunction{ id, row.entry, offset + (moved ? row.moved : 0), offset };
			// The id names the function's entry; the site's offset is added by whoever looks for
			// the site.
			s.addresses[id] = row.entry;
		}
		BuildCode(s, hitDataSlot, impactDataSlot);
		// Has to follow BuildCode, because callee is not among the values filled in above.
		// Subtracting the image's start turns the address into an offset like the map's others.
		for (std::size_t i = 0; i < kSiteCount; ++i)
			if (kSiteRows[i].calleeId != 0)
				s.addresses[kSiteRows[i].calleeId] = s.sites[i].callee - s.image.at(0);

		s.layout = RE::LayoutOf(options.version);
		CreateHeap(s);
		BuildTables(s);
		CreateEditorIDTable(s);
		WriteGlobal(s, Global::kEditorIDs, s.editorIDs);
		CreatePlayer(s);
		CreateInterface(s);
		CreateConsole(s);
		CreateCamera(s);
		SetCamera({});
		// Comes last, when the jump slots, code and globals have been written. Later code changes
		// go through PatchCode.
		s.image.Seal();
	}

	// Frees the blocks directly, not through HeapFree, which would erase from the set while this
	// loop walks it. Each global is cleared only if it still refers to this game.
	Game::~Game()
	{
		// Blocks the plug-in left in the game's heap go with the game.
		for (void* block : _state->heapBlocks)
			FreeHeapBlock(block);
		_state->heapBlocks.clear();
		if (g_state == _state.get())
			g_state = nullptr;
		if (g_current == this)
			g_current = nullptr;
	}

	Game& Game::Boot(const GameOptions& options)
	{
		// The old game goes before the new one is made, so references from an earlier Boot or Get
		// are dead from here on, even if the new boot fails.
		Shutdown();
		try {
			g_game.reset(new Game(options));
		} catch (...) {
			g_current = nullptr;
			g_state = nullptr;
			throw;
		}
		return *g_game;
	}

	Game& Game::Get()
	{
		// Tests g_current and not g_game, so code that runs during construction can reach the
		// unfinished game.
		if (!g_current)
			throw std::logic_error("sim: the game is not booted");
		return *g_current;
	}

	bool Game::Booted() noexcept
	{
		return g_game != nullptr;
	}

	void Game::Shutdown() noexcept
	{
		// Runs the destructor while g_state is still set. With nothing booted this does nothing,
		// so repeated calls are harmless.
		g_game.reset();
		g_current = nullptr;
		g_state = nullptr;
	}

	// Leaves the directory matching the booted version: an empty steam_api64.dll for the Steam
	// build, none for another. Removal errors are ignored, so the file may already be absent;
	// failing to create it throws.
	void Game::WriteStoreFiles(const std::filesystem::path& gameDir) const
	{
		const auto steam = gameDir / "steam_api64.dll";
		if (state().options.version.sub != kSteam) {
			std::error_code ignored;
			std::filesystem::remove(steam, ignored);
			return;
		}
		std::filesystem::create_directories(gameDir);
		std::ofstream out{ steam, std::ios::binary | std::ios::trunc };
		if (!out)
			throw std::runtime_error("sim: cannot write " + steam.string());
	}

	std::vector<std::pair<std::uint64_t, std::uint64_t>> Game::AddressEntries() const
	{
		std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
		// The map's offsets are relative to the image, while the entries need them relative to the
		// module.
		for (const auto& [id, offset] : state().addresses)
			entries.emplace_back(id, state().image.ModuleOffset(offset));
		return entries;
	}

	const REL::GameVersion& Game::Version() const noexcept { return state().options.version; }
	RE::Layout Game::RecordLayout() const noexcept { return state().layout; }
	const std::string& Game::ModuleName() const noexcept { return state().moduleName; }
	std::uintptr_t Game::ModuleBase() const noexcept { return state().image.base(); }
	std::size_t Game::ModuleSize() const noexcept { return state().image.size(); }

	// Returns an absolute address, or 0 for an id the booted version does not publish.
	std::uintptr_t Game::AddressOf(std::uint64_t id) const noexcept
	{
		const auto found = state().addresses.find(id);
		return found == state().addresses.end() ? 0 : state().image.at(found->second);
	}

	std::uintptr_t Game::FunctionEntry(Site site) const noexcept
	{
		return state().image.at(state().sites[static_cast<std::size_t>(site)].entry);
	}

	std::uintptr_t Game::SiteAddress(Site site) const noexcept
	{
		const auto& layout = state().sites[static_cast<std::size_t>(site)];
		// Uses the real offset, so on a moved build this differs from the table's: the AE damage
		// site is at entry + 1581 + 12 = entry + 1593.
		return state().image.at(layout.entry + layout.offset);
	}

	Game::FileLayout Game::File() const noexcept
	{
		const auto& image = state().image;
		// The data's words end well inside its page (ImageLayout); the rest is free.
		static_assert(ImageLayout::kMisaligned + 8 <= ImageLayout::kData + ImageLayout::kDataSize / 2);
		return { image.ModuleOffset(ImageLayout::kCode),
			{ image.as<const std::uint8_t>(ImageLayout::kCode), ImageLayout::kCodeSize }, image.ModuleOffset(ImageLayout::kData),
			ImageLayout::kDataSize, ImageLayout::kDataSize / 2 };
	}

	std::uint64_t Game::SiteId(Site site) const noexcept { return state().sites[static_cast<std::size_t>(site)].id; }
	std::size_t Game::SiteOffset(Site site) const noexcept
	{
		return state().sites[static_cast<std::size_t>(site)].offset;
	}
	std::uintptr_t Game::SiteCallTarget(Site site) const noexcept
	{
		return state().sites[static_cast<std::size_t>(site)].callTarget;
	}

	std::uintptr_t Game::SiteCallee(Site site) const noexcept
	{
		return state().sites[static_cast<std::size_t>(site)].callee;
	}

	std::uint64_t Game::ChainedCalls(Site site) const noexcept
	{
		// The counter is reached through a pointer, which may be null; such a site reports 0.
		const auto* count = state().sites[static_cast<std::size_t>(site)].chainedCalls;
		return count ? *count : 0;
	}

	std::string_view SiteName(Site site) noexcept
	{
		return kSiteNames[static_cast<std::size_t>(site)];
	}

	// Exact, case-sensitive match. The index found becomes the Site, which is why the names must
	// keep the order of the rows; an unknown name gives nullopt.
	std::optional<Site> SiteNamed(std::string_view name) noexcept
	{
		for (std::size_t i = 0; i < kSiteCount; ++i)
			if (kSiteNames[i] == name)
				return static_cast<Site>(i);
		return std::nullopt;
	}

	// Takes an absolute address, as SiteAddress and ScratchCode return it, not an image offset.
	void Game::PatchCode(std::uintptr_t address, std::span<const std::uint8_t> bytes)
	{
		state().image.Write(address, bytes);
	}

	std::uintptr_t Game::ScratchCode() const noexcept { return state().image.at(ImageLayout::kScratch); }
	std::size_t Game::ScratchCodeSize() const noexcept { return ImageLayout::kScratchSize; }

	std::int64_t Game::Clock() const noexcept { return state().clock; }
	std::int64_t Game::ClockFrequency() const noexcept { return state().frequency; }
	void Game::AdvanceClock(std::int64_t ticks) noexcept { state().clock += ticks; }

	std::uint32_t Game::DamageSiteMismatch() const noexcept
	{
		// The word in the image is 64 bits wide; its low 32 bits are returned.
		return static_cast<std::uint32_t>(*state().image.as<std::uint64_t>(ImageLayout::kMismatch));
	}

	std::size_t Game::DamageFunctionRuns() const noexcept
	{
		return static_cast<std::size_t>(*state().image.as<std::uint64_t>(ImageLayout::kRuns));
	}

	std::size_t Game::MisalignedCalls() const noexcept
	{
		return static_cast<std::size_t>(*state().image.as<std::uint64_t>(ImageLayout::kMisaligned));
	}

	void Game::RemoveEditorIDTable() noexcept
	{
		// Clears both the state's pointer and the published global, so neither side still finds
		// the table. The table itself is not destroyed here.
		auto& s = state();
		s.editorIDs = nullptr;
		WriteGlobal(s, Global::kEditorIDs, nullptr);
	}
}
