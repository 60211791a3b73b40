// The four patches in the simulated game: each site found by the running runtime's column and
// checked in full, the bytes written, the refusal that writes nothing, the search on runtimes
// whose offsets are not confirmed, another plug-in's hook that keeps working, and whole arrows
// played through the patched machine code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "DamageHook.h"
#include "Doubles.h"
#include "HookSites.h"
#include "Hooks.h"
#include "REL/AddressLibrary.h"
#include "SKSE/API.h"
#include "SKSE/Patch.h"
#include "SKSE/Trampoline.h"
#include "sim/AddressData.h"
#include "sim/Game.h"
#include "sim/World.h"
#include "support/BootedGame.h"
#include "support/Child.h"
#include "support/LogCapture.h"
#include "support/Runtimes.h"

namespace
{
	using sim::Site;

	constexpr auto kSE = support::kRuntime1597;
	constexpr auto kAE = support::kRuntime161170;
	constexpr REL::GameVersion k1799{ 1, 7, 99, 0 };
	constexpr REL::GameVersion k17104{ 1, 7, 104, 0 };
	constexpr REL::GameVersion kUnknown{ 1, 8, 0, 0 };  // newer than any runtime known
	constexpr Site kAllSites[] = { Site::kDamage, Site::kImpactData, Site::kProjectileImpact, Site::kHitData };
	constexpr const char* kRefusal = "Opcode at injection site not matched. Aborting...";

	using SiteBytes = std::array<std::uint8_t, 16>;

	// Sixteen bytes cover the widest patch here, the eight bytes of the damage site, and some of
	// the code after it, so comparing two snapshots also shows a write that runs past the site.
	SiteBytes BytesAt(std::uintptr_t address)
	{
		SiteBytes bytes{};
		std::memcpy(bytes.data(), reinterpret_cast<const void*>(address), bytes.size());
		return bytes;
	}

	// Every byte of the game's code, as the kit sees it.
	std::vector<std::uint8_t> GameCodeBytes()
	{
		std::vector<std::uint8_t> bytes;
		for (const auto& section : REL::Module::get().code()) {
			const auto* begin = reinterpret_cast<const std::uint8_t*>(section.address);
			bytes.insert(bytes.end(), begin, begin + section.size);
		}
		return bytes;
	}

	// Where a patched rel32 at `site` ends up: through its 14-byte slot to the slot's destination.
	std::uintptr_t Destination(std::uintptr_t site)
	{
		const auto* slot = reinterpret_cast<const std::uint8_t*>(
			SKSE::Rel32Target(site, reinterpret_cast<const std::uint8_t*>(site)));
		// FF 25 with a zero displacement is jmp [rip + 0]: it jumps to the 8-byte address stored
		// right behind it, so 6 + 8 bytes make the 14-byte slot.
		const std::array<std::uint8_t, 6> jump{ 0xFF, 0x25, 0, 0, 0, 0 };
		// Zero stands for "not a slot". No hook has that address, so a comparison with one fails,
		// and the damage test asserts on it before it reads the stub.
		if (std::memcmp(slot, jump.data(), jump.size()) != 0)
			return 0;
		std::uint64_t destination = 0;
		std::memcpy(&destination, slot + 6, sizeof(destination));
		return destination;
	}

	sim::GameOptions Options(const REL::GameVersion& version, sim::SiteOptions sites = {})
	{
		sim::GameOptions options;
		options.version = version;
		options.sites = sites;
		return options;
	}

	RE::Actor* PlaceActor(const char* name, RE::NiPoint3 position = {})
	{
		sim::ActorSpec desc;
		desc.name = name;
		desc.position = position;
		return sim::PlaceActor(desc);
	}

	const Hooks::HookSite& TableRow(Site site)
	{
		return Hooks::kSites[static_cast<std::size_t>(site)];
	}

	// A freshly booted game in its own folder, found by the kit as the running game.
	class PatchedGame : public ::testing::Test
	{
	protected:
		void TearDown() override
		{
			// The action set by QueueOnImpact captures the fixture's `this`, and the handler's
			// state is global, so it has to go before the fixture does or a later test would call
			// into a dead object.
			test::SetImpactAction(nullptr);
			test::ClearImpactCalls();
			Hooks::ResetPendingHits();
			_game.reset();
		}

		// Starts the game on the first call and reboots the same BootedGame on later ones. The
		// hooks' queue, the recorded calls and the counter live outside the game, so they are
		// reset here too; each boot begins with an empty queue and a counter of 1'000.
		sim::Game& Boot(const sim::GameOptions& options)
		{
			auto& game = _game ? _game->Reboot(options.version, options) : _game.emplace(options.version, options).game();
			Hooks::ResetPendingHits();
			test::ClearImpactCalls();
			test::SetCounter(1'000);
			return game;
		}

		// The game's address library written again without the ids of the call sites' callees,
		// as the real game's has none of them.
		void ForgetCalleeIds()
		{
			auto entries = _game->game().AddressEntries();
			std::erase_if(entries, [](const auto& entry) {
				return entry.first == Hooks::sites::kImpactDataCallee || entry.first == Hooks::sites::kHitDataCallee;
			});
			std::vector<sim::AddressEntry> kept;
			for (const auto& [id, offset] : entries)
				kept.push_back({ id, offset });
			const auto& version = _game->game().Version();
			REL::IDDatabase::reset();  // a mapped file cannot be written over on Windows
			support::WriteFile(_game->dir() / REL::AddressLibraryPath(sim::FileVersion(version)),
				sim::AddressBytes({ sim::FileVersion(version) }, kept));
		}

		[[nodiscard]] bool Logged(const std::string& text) const { return _log.Has(text); }
		// A line that begins with `start` and ends with `end`.
		[[nodiscard]] bool LoggedLine(const std::string& start, const std::string& end) const
		{
			const auto lines = _log.Lines();
			return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
				return line.starts_with(start) && line.ends_with(end) && line.size() >= start.size() + end.size();
			});
		}
		[[nodiscard]] std::vector<std::string> LogLines() const { return _log.Lines(); }

	private:
		support::LogCapture _log;
		std::optional<support::BootedGame> _game;
	};

	class EveryRuntime : public PatchedGame, public ::testing::WithParamInterface<REL::GameVersion>
	{};

	TEST_P(EveryRuntime, SitesComeFromTheRunningVersionsColumn)
	{
		const auto version = GetParam();
		const auto& game = Boot(Options(version));
		const auto column = static_cast<std::size_t>(Hooks::SiteColumnOf(version));
		const auto result = Hooks::Check(version);
		ASSERT_TRUE(result) << Hooks::Describe(*result.mismatch);
		for (const auto site : kAllSites) {
			SCOPED_TRACE(sim::SiteName(site));
			const auto& location = TableRow(site).columns[column];
			const auto& found = result.sites[static_cast<std::size_t>(site)];
			EXPECT_EQ(location.id, game.SiteId(site));
			EXPECT_EQ(location.offset, game.SiteOffset(site));
			EXPECT_EQ(found.address, game.SiteAddress(site));
			EXPECT_EQ(found.offset, location.offset);
			EXPECT_FALSE(found.searched);
		}
	}

	TEST_P(EveryRuntime, InstallWritesEachPatchAndKeepsTheDisplacedTargets)
	{
		const auto version = GetParam();
		auto& game = Boot(Options(version));
		const auto impactTarget = game.SiteCallTarget(Site::kImpactData);
		const auto hitTarget = game.SiteCallTarget(Site::kHitData);

		ASSERT_TRUE(Hooks::Install(version));
		EXPECT_TRUE(Logged("[info] Tarsivel loaded."));

		const auto damage = game.SiteAddress(Site::kDamage);
		const auto bytes = BytesAt(damage);
		EXPECT_EQ(bytes[0], 0xE9);
		EXPECT_EQ((std::array<std::uint8_t, 3>{ bytes[5], bytes[6], bytes[7] }), (std::array<std::uint8_t, 3>{ 0x90, 0x90, 0x90 }));
		const auto stub = Destination(damage);
		ASSERT_NE(stub, 0u);
		const Hooks::DamageHook::Patch expected{ damage + 8, version };
		EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(stub), expected.getCode(), expected.getSize()), 0);

		const auto impact = game.SiteAddress(Site::kImpactData);
		EXPECT_EQ(BytesAt(impact)[0], 0xE8);
		EXPECT_EQ(Destination(impact), reinterpret_cast<std::uintptr_t>(&Hooks::ImpactDataHook));
		EXPECT_EQ(Hooks::ImpactDataTarget, impactTarget);

		const auto projectile = game.SiteAddress(Site::kProjectileImpact);
		EXPECT_EQ(BytesAt(projectile)[0], 0xE8);
		EXPECT_EQ(BytesAt(projectile)[5], 0x90);
		EXPECT_EQ(Destination(projectile), reinterpret_cast<std::uintptr_t>(&Hooks::ProjectileImpactHook));

		const auto hit = game.SiteAddress(Site::kHitData);
		EXPECT_EQ(BytesAt(hit)[0], 0xE8);
		EXPECT_EQ(Destination(hit), reinterpret_cast<std::uintptr_t>(&Hooks::HitDataHook));
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Hooks::HitDataTarget), hitTarget);
	}

	TEST_P(EveryRuntime, TheDamagePatchTakesStubSizePlusASlot)
	{
		const auto version = GetParam();
		auto& game = Boot(Options(version));
		Hooks::DamageHook::Install(game.SiteAddress(Site::kDamage), version);
		EXPECT_EQ(SKSE::GetTrampoline().capacity(), 53u);
		EXPECT_EQ(SKSE::GetTrampoline().allocated_size(), 53u);
	}

	TEST_P(EveryRuntime, TheDamageSiteDisturbsNoRegisterTheGameKeeps)
	{
		const auto version = GetParam();
		auto& game = Boot(Options(version));
		for (const bool patched : { false, true }) {
			if (patched) {
				ASSERT_TRUE(Hooks::Install(version));
			}
			for (const float damage : { 25.0F, 0.0F, -3.5F }) {
				RE::HitData hit{};
				hit.totalDamage = damage;
				Hooks::CapturedHitDamage = 777.0F;
				const auto mismatch = game.RunDamageFunction(&hit);
				EXPECT_EQ(mismatch, 0u) << sim::MismatchText(mismatch);
				EXPECT_EQ(Hooks::CapturedHitDamage, patched ? damage : 777.0F);
			}
		}
	}

	sim::SiteOptions Layout(sim::SiteLayout layout)
	{
		sim::SiteOptions sites;
		sites.layout = layout;
		return sites;
	}

	sim::SiteOptions BytesOf(Site site, sim::SiteBytes bytes)
	{
		sim::SiteOptions sites;
		sites.bytes[static_cast<std::size_t>(site)] = bytes;
		return sites;
	}

	sim::SiteOptions Chained(Site site)
	{
		sim::SiteOptions sites;
		sites.chained[static_cast<std::size_t>(site)] = true;
		return sites;
	}

	// On every runtime, confirmed or not, a build with two places that pass a site's whole test,
	// or with a site whose first byte is right and the rest not, is refused at that site, and the
	// game's code is byte for byte what it was.
	TEST_P(EveryRuntime, AmbiguousSitesAndWrongBytesAreRefusedWithNothingWritten)
	{
		const auto version = GetParam();
		struct Build
		{
			sim::SiteOptions sites;
			Site refused;
		};
		std::vector<Build> builds{ { Layout(sim::SiteLayout::kAmbiguous), Site::kDamage } };
		for (const auto site : kAllSites)
			builds.push_back({ BytesOf(site, sim::SiteBytes::kWrongRest), site });
		for (const auto& build : builds) {
			SCOPED_TRACE(sim::SiteName(build.refused));
			Boot(Options(version, build.sites));
			const auto code = GameCodeBytes();
			const auto result = Hooks::Install(version);
			ASSERT_FALSE(result);
			EXPECT_EQ(result.mismatch->site, sim::SiteName(build.refused));
			EXPECT_EQ(result.mismatch->runtime, version);
			EXPECT_EQ(GameCodeBytes(), code);
			EXPECT_TRUE(Logged(std::string{ "[critical] " } + kRefusal));
			EXPECT_FALSE(Logged("Tarsivel loaded."));
		}
	}

	INSTANTIATE_TEST_SUITE_P(Hooks, EveryRuntime, ::testing::ValuesIn(support::kRuntimes), support::RuntimeNamer{});

	enum class Outcome
	{
		kInstalled,  // every site at the table's offset
		kFound,      // installed, every site found by a search of its function
		kRefused,    // nothing written
	};

	struct LayoutCase
	{
		const char* name;
		REL::GameVersion runtime;
		sim::SiteOptions sites;
		Outcome outcome;
		// kRefused: the record's line, up to the bytes found and from the search's part on.
		const char* start{ "" };
		const char* end{ "" };
		bool withoutCalleeIds{ false };  // the address library names no callee, as the real game's
	};

	class Layouts : public PatchedGame, public ::testing::WithParamInterface<LayoutCase>
	{
	protected:
		// One arrow whose hit a rule scales by 2.5 and gives an impact of its own, which the
		// impact-data hook answers without calling the game; then one that no rule touches, whose
		// impact the game chooses with its own arguments.
		void PlaysArrows(sim::Game& game)
		{
			auto* archer = PlaceActor("Archer");
			auto* deer = PlaceActor("Deer", { 0.0F, 1000.0F, 0.0F });
			auto* gameImpact = sim::MakeImpact("GameImpact");
			auto* ruleImpact = sim::MakeImpact("RuleImpact");
			test::SetImpactAction([=](RE::Projectile*, RE::TESObjectREFR* target, RE::Projectile::ImpactData* record) {
				Hooks::AppendPendingHit({ archer, target == deer->AsReference() ? deer : nullptr, record->desiredTargetLoc, 2.5F,
					ruleImpact, 1'100 });
			});
			auto shot = sim::Shot::At(archer, deer, { 3.0F, 990.0F, 120.5F });
			shot.damage = 20.0F;
			shot.gameImpact = gameImpact;
			const auto result = game.FireArrow(shot);
			EXPECT_EQ(test::ImpactCalls().size(), 1u);
			EXPECT_EQ(result.damageApplied, 50.0F);
			EXPECT_EQ(result.impactUsed, ruleImpact);
			EXPECT_EQ(Hooks::CapturedHitDamage, 20.0F);
			EXPECT_TRUE(result.strike.virtualCalled);
			EXPECT_TRUE(result.hitContextIntact);
			EXPECT_TRUE(result.hitResultIntact);
			EXPECT_EQ(result.misalignedCalls, 0u);
			EXPECT_EQ(result.damageSiteMismatch, 0u) << sim::MismatchText(result.damageSiteMismatch);

			test::SetImpactAction(nullptr);
			const auto plain = game.FireArrow(shot);
			EXPECT_EQ(plain.damageApplied, 20.0F);
			EXPECT_EQ(plain.impactUsed, gameImpact);
			EXPECT_TRUE(plain.gameImpactFunctionCalled);
			EXPECT_TRUE(plain.impactArgumentsIntact);
			EXPECT_EQ(plain.misalignedCalls, 0u);
		}
	};

	// Every layout of the sites on the runtimes that matter, each with its outcome. Confirmed
	// offsets are never searched; unconfirmed ones (1.7.x and anything newer) are, and a site is
	// taken only where its function holds its whole instruction exactly once. After a refusal the
	// game's code is byte for byte what it was.
	TEST_P(Layouts, EachLayoutEndsAsItShould)
	{
		const auto& c = GetParam();
		auto& game = Boot(Options(c.runtime, c.sites));
		if (c.withoutCalleeIds)
			ForgetCalleeIds();
		const auto code = GameCodeBytes();

		const auto checked = Hooks::Check(c.runtime);
		EXPECT_EQ(static_cast<bool>(checked), c.outcome != Outcome::kRefused);
		EXPECT_EQ(GameCodeBytes(), code) << "the check changed the game's code";
		const auto installed = Hooks::Install(c.runtime);
		ASSERT_EQ(static_cast<bool>(installed), c.outcome != Outcome::kRefused) << ::testing::PrintToString(LogLines());

		const auto column = static_cast<std::size_t>(Hooks::SiteColumnOf(c.runtime));
		if (c.outcome == Outcome::kRefused) {
			EXPECT_TRUE(Logged(std::string{ "[critical] " } + kRefusal));
			EXPECT_TRUE(LoggedLine(std::string{ "[critical] " } + c.start, c.end)) << ::testing::PrintToString(LogLines());
			EXPECT_FALSE(Logged("Tarsivel loaded."));
			EXPECT_EQ(GameCodeBytes(), code) << "a refusal wrote into the game's code";
			return;
		}
		for (const auto site : kAllSites) {
			SCOPED_TRACE(sim::SiteName(site));
			const auto& location = TableRow(site).columns[column];
			const auto& found = installed.sites[static_cast<std::size_t>(site)];
			EXPECT_EQ(found.address, game.SiteAddress(site));
			EXPECT_EQ(found.searched, c.outcome == Outcome::kFound);
			// A player's line for each site found elsewhere than the table says.
			const auto line = fmt::format("[info] the {} site of runtime {} is at id {} + {} (table: {})", sim::SiteName(site),
				c.runtime.Joined('.'), location.id, game.SiteOffset(site), location.offset);
			EXPECT_EQ(Logged(line), c.outcome == Outcome::kFound) << line;
		}
		EXPECT_TRUE(Logged("Tarsivel loaded."));
		PlaysArrows(game);
		// Another plug-in's handler runs whenever ours passes the call on: every hit, and the
		// second arrow's impact.
		const auto chained = [&](Site site) { return c.sites.chained[static_cast<std::size_t>(site)]; };
		EXPECT_EQ(game.ChainedCalls(Site::kHitData), chained(Site::kHitData) ? 2u : 0u);
		EXPECT_EQ(game.ChainedCalls(Site::kImpactData), chained(Site::kImpactData) ? 1u : 0u);
	}

	std::vector<LayoutCase> LayoutCases()
	{
		using enum sim::SiteLayout;
		using enum sim::SiteBytes;
		const auto confirmed = "; that offset is confirmed for this runtime, so the game was changed or another plug-in patched it.";
		const auto nowhere = "; its function holds that instruction nowhere else.";
		const LayoutCase all[] = {
			// Moved: found where nobody has confirmed the offsets, refused where they are.
			{ "moved_se", kSE, Layout(kMoved), Outcome::kRefused,
				"The damage site (id 42842 + 1609) does not hold the expected bytes on runtime 1.5.97.0: it holds another "
				"instruction (90 90 90 90 90 90 90 90)",
				confirmed },
			{ "moved_ae", kAE, Layout(kMoved), Outcome::kRefused,
				"The damage site (id 44014 + 1581) does not hold the expected bytes on runtime 1.6.1170.0: it holds another "
				"instruction",
				confirmed },
			{ "moved_16353", { 1, 6, 353, 0 }, Layout(kMoved), Outcome::kRefused,
				"The damage site (id 44014 + 1581) does not hold the expected bytes on runtime 1.6.353.0: it holds another "
				"instruction",
				confirmed },
			{ "moved_gog", { 1, 6, 1179, 1 }, Layout(kMoved), Outcome::kRefused,
				"The damage site (id 44014 + 1581) does not hold the expected bytes on runtime 1.6.1179.1: it holds another "
				"instruction",
				confirmed },
			{ "moved_1799", k1799, Layout(kMoved), Outcome::kFound },
			{ "moved_17104", k17104, Layout(kMoved), Outcome::kFound },
			{ "moved_unknown", kUnknown, Layout(kMoved), Outcome::kFound },
			// Without the callees' ids, as on the real game, a call site is taken only at its offset.
			{ "moved_1799_without_callee_ids", k1799, Layout(kMoved), Outcome::kRefused,
				"The impact-data site (id 37690 + 943) does not hold the expected bytes on runtime 1.7.99.0: it holds another "
				"instruction",
				"; the function it calls has no known id, so it is not searched for.", true },
			{ "table_1799_without_callee_ids", k1799, {}, Outcome::kInstalled, "", "", true },
			// Ambiguous: two places pass, so neither is taken.
			{ "ambiguous_se", kSE, Layout(kAmbiguous), Outcome::kRefused,
				"The damage site (id 42842 + 1609) does not hold the expected bytes on runtime 1.5.97.0: it holds another instruction",
				confirmed },
			{ "ambiguous_ae", kAE, Layout(kAmbiguous), Outcome::kRefused,
				"The damage site (id 44014 + 1581) does not hold the expected bytes on runtime 1.6.1170.0: it holds another instruction",
				confirmed },
			{ "ambiguous_1799", k1799, Layout(kAmbiguous), Outcome::kRefused,
				"The damage site (id 44014 + 1581) does not hold the expected bytes on runtime 1.7.99.0: it holds another instruction",
				"; its function holds that instruction at 2 places, so none is taken." },
			// The right first byte and not the rest: the first byte alone would have been patched.
			{ "damage_bytes_se", kSE, BytesOf(Site::kDamage, kWrongRest), Outcome::kRefused,
				"The damage site (id 42842 + 1609) does not hold the expected bytes on runtime 1.5.97.0: its opcode is right but "
				"the rest of the instruction is not (4C 8D 1C 24 49 81 C3 D0)",
				confirmed },
			{ "damage_bytes_1799", k1799, BytesOf(Site::kDamage, kWrongRest), Outcome::kRefused,
				"The damage site (id 44014 + 1581) does not hold the expected bytes on runtime 1.7.99.0: its opcode is right but "
				"the rest of the instruction is not (4C 8D 1C 24 49 81 C3 C0)",
				nowhere },
			{ "impact_data_bytes_ae", kAE, BytesOf(Site::kImpactData, kWrongRest), Outcome::kRefused,
				"The impact-data site (id 37690 + 943) does not hold the expected bytes on runtime 1.6.1170.0: it calls another "
				"function than the one it is known to call",
				confirmed },
			{ "impact_data_bytes_1799", k1799, BytesOf(Site::kImpactData, kWrongRest), Outcome::kRefused,
				"The impact-data site (id 37690 + 943) does not hold the expected bytes on runtime 1.7.99.0: it calls another "
				"function than the one it is known to call",
				nowhere },
			{ "projectile_bytes_se", kSE, BytesOf(Site::kProjectileImpact, kWrongRest), Outcome::kRefused,
				"The projectile-impact site (id 43013 + 995) does not hold the expected bytes on runtime 1.5.97.0: its opcode is "
				"right but the rest of the instruction is not (FF 90 B8 05 00 00)",
				confirmed },
			{ "projectile_bytes_1799", k1799, BytesOf(Site::kProjectileImpact, kWrongRest), Outcome::kRefused,
				"The projectile-impact site (id 44204 + 980) does not hold the expected bytes on runtime 1.7.99.0: its opcode is "
				"right but the rest of the instruction is not (FF 90 B8 05 00 00)",
				nowhere },
			{ "hit_data_bytes_se", kSE, BytesOf(Site::kHitData, kWrongRest), Outcome::kRefused,
				"The hit-data site (id 36016 + 2342) does not hold the expected bytes on runtime 1.5.97.0: it calls another "
				"function than the one it is known to call",
				confirmed },
			{ "hit_data_bytes_1799", k1799, BytesOf(Site::kHitData, kWrongRest), Outcome::kRefused,
				"The hit-data site (id 36991 + 2621) does not hold the expected bytes on runtime 1.7.99.0: it calls another "
				"function than the one it is known to call",
				nowhere },
			// Another instruction altogether, on a build of each era.
			{ "damage_other_ae", kAE, BytesOf(Site::kDamage, kOther), Outcome::kRefused,
				"The damage site (id 44014 + 1581) does not hold the expected bytes on runtime 1.6.1170.0: it holds another "
				"instruction (0F 1F 84 00 00 00 00 00)",
				confirmed },
			{ "impact_data_other_se", kSE, BytesOf(Site::kImpactData, kOther), Outcome::kRefused,
				"The impact-data site (id 36682 + 852) does not hold the expected bytes on runtime 1.5.97.0: it holds another instruction",
				confirmed },
			{ "projectile_other_17104", k17104, BytesOf(Site::kProjectileImpact, kOther), Outcome::kRefused,
				"The projectile-impact site (id 44204 + 980) does not hold the expected bytes on runtime 1.7.104.0: it holds another "
				"instruction (48 8B 80 C0 05 00)",
				nowhere },
			{ "hit_data_other_1799", k1799, BytesOf(Site::kHitData, kOther), Outcome::kRefused,
				"The hit-data site (id 36991 + 2621) does not hold the expected bytes on runtime 1.7.99.0: it holds another instruction",
				nowhere },
			// Another plug-in hooked the call first: accepted, and its handler still runs.
			{ "impact_data_chained_se", kSE, Chained(Site::kImpactData), Outcome::kInstalled },
			{ "impact_data_chained_ae", kAE, Chained(Site::kImpactData), Outcome::kInstalled },
			{ "impact_data_chained_1799", k1799, Chained(Site::kImpactData), Outcome::kInstalled },
			{ "hit_data_chained_se", kSE, Chained(Site::kHitData), Outcome::kInstalled },
			{ "hit_data_chained_ae", kAE, Chained(Site::kHitData), Outcome::kInstalled },
			{ "hit_data_chained_1799", k1799, Chained(Site::kHitData), Outcome::kInstalled },
		};
		std::vector<LayoutCase> cases;
		for (const auto& c : all) {
#ifdef TARSIVEL_TEST_RUNTIME
			// On Windows this program is one runtime's game.
			if (c.runtime != support::kDefaultRuntime)
				continue;
#endif
			cases.push_back(c);
		}
		return cases;
	}

	INSTANTIATE_TEST_SUITE_P(Hooks, Layouts, ::testing::ValuesIn(LayoutCases()),
		[](const auto& p) { return std::string{ p.param.name }; });

	// An archer, a deer and a bow, in a game whose four sites are patched.
	class Arrows : public PatchedGame
	{
	protected:
		void SetUp() override
		{
			// The base sets up the log first, so that whatever Boot and Install write is captured.
			PatchedGame::SetUp();
			// 1.6.1170 on Linux; on Windows this program's one runtime.
			_game = &Boot(Options(support::kDefaultRuntime));
			// A fatal failure in SetUp keeps the test body from running, so no arrow is fired
			// through an unpatched game.
			ASSERT_TRUE(Hooks::Install(support::kDefaultRuntime));
			archer = PlaceActor("Archer");
			deer = PlaceActor("Deer", { 0.0F, 1000.0F, 0.0F });
			gameImpact = sim::MakeImpact("GameImpact");
			ruleImpact = sim::MakeImpact("RuleImpact");
		}

		sim::Shot ShotAtDeer(float damage = 20.0F)
		{
			auto shot = sim::Shot::At(archer, deer, kPoint);
			shot.damage = damage;
			shot.gameImpact = gameImpact;
			return shot;
		}

		// The impact handler queues what a rule would: `multiplier` and `impact` for this hit.
		void QueueOnImpact(float multiplier, RE::BGSImpactData* impact)
		{
			// Runs during the strike, so the entry is queued before the hit is processed. It takes
			// the position from the impact record, which the hit must later match. `multiplier`
			// and `impact` are captured by value and survive this call; archer and deer are read
			// through `this`. The closing 1'100 lies 100 ticks after the counter value set by
			// Boot. A second call replaces the action but leaves queued entries alone.
			test::SetImpactAction([=, this](RE::Projectile*, RE::TESObjectREFR* target, RE::Projectile::ImpactData* record) {
				Hooks::AppendPendingHit({ archer, target == deer->AsReference() ? deer : nullptr, record->desiredTargetLoc, multiplier,
					impact, 1'100 });
			});
		}

		sim::Game& game() { return *_game; }

		// Ten units in front of the deer, which stands at y = 1000.
		static constexpr RE::NiPoint3 kPoint{ 3.0F, 990.0F, 120.5F };
		RE::Actor* archer{ nullptr };
		RE::Actor* deer{ nullptr };
		RE::BGSImpactData* gameImpact{ nullptr };
		RE::BGSImpactData* ruleImpact{ nullptr };

	private:
		// Points into the BootedGame held by the base fixture, whose own member of this name is
		// private; it owns nothing and ends with the base's TearDown.
		sim::Game* _game{ nullptr };
	};

	TEST_F(Arrows, AQueuedHitScalesTheDamageAndPutsItsImpactInForce)
	{
		QueueOnImpact(2.5F, ruleImpact);
		// Taken before the shot, so any reference the hooks acquire and do not release shows as a
		// higher count at the end.
		const auto archerRefs = game().RefCount(archer);
		const auto deerRefs = game().RefCount(deer);

		const auto result = game().FireArrow(ShotAtDeer(20.0F));

		ASSERT_EQ(test::ImpactCalls().size(), 1u);
		EXPECT_EQ(test::ImpactCalls()[0].target, deer->AsReference());
		EXPECT_TRUE(result.strike.virtualCalled);
		EXPECT_TRUE(result.hitProcessed);
		// 20 times the queued 2.5 gives 50, while CapturedHitDamage below still holds the unscaled
		// 20: the multiplier is applied after the capture.
		EXPECT_EQ(result.damageApplied, 50.0F);
		EXPECT_EQ(result.impactUsed, ruleImpact);
		EXPECT_FALSE(result.gameImpactFunctionCalled);
		EXPECT_TRUE(result.hitContextIntact);
		EXPECT_TRUE(result.hitResultIntact);
		EXPECT_EQ(result.damageSiteMismatch, 0u) << sim::MismatchText(result.damageSiteMismatch);
		EXPECT_EQ(Hooks::CapturedHitDamage, 20.0F);
		EXPECT_EQ(Hooks::ImpactOverride, nullptr);
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty());
		// Every reference the hooks looked up has been released.
		EXPECT_EQ(game().RefCount(archer), archerRefs);
		EXPECT_EQ(game().RefCount(deer), deerRefs);
	}

	TEST_F(Arrows, WithoutAnEntryTheGameChoosesWithItsOwnArguments)
	{
		// No action is set, so the handler records the call and queues nothing. The hooks must
		// then pass the game's own call through with its arguments unchanged.
		const auto result = game().FireArrow(ShotAtDeer(20.0F));
		EXPECT_EQ(test::ImpactCalls().size(), 1u);
		EXPECT_EQ(result.damageApplied, 20.0F);
		EXPECT_EQ(result.impactUsed, gameImpact);
		EXPECT_TRUE(result.gameImpactFunctionCalled);
		EXPECT_TRUE(result.impactArgumentsIntact);
		EXPECT_TRUE(result.hitContextIntact);
		EXPECT_TRUE(result.hitResultIntact);
	}

	TEST_F(Arrows, TheHandlersOverrideHoldsUntilTheNextHitCallEnds)
	{
		// Sets the override directly and queues no entry, so the impact changes while the damage
		// stays at 20. The hit must also clear the override, or it would leak into the next one.
		test::SetImpactAction([this](auto*, auto*, auto*) { Hooks::ImpactOverride = ruleImpact; });
		const auto result = game().FireArrow(ShotAtDeer());
		EXPECT_EQ(result.impactUsed, ruleImpact);
		EXPECT_FALSE(result.gameImpactFunctionCalled);
		EXPECT_EQ(result.damageApplied, 20.0F);
		EXPECT_EQ(Hooks::ImpactOverride, nullptr);
	}

	TEST_F(Arrows, AHitAtAnotherPointLeavesTheEntryForThePurge)
	{
		QueueOnImpact(2.0F, ruleImpact);
		auto shot = ShotAtDeer(20.0F);
		// The entry is queued at z = 120.5 and the hit arrives at 121.5. Archer and deer are the
		// same, so the position alone prevents the match, and the entry is still queued
		// afterwards.
		shot.hitPositionSet = true;
		shot.hitPosition = { kPoint.x, kPoint.y, kPoint.z + 1.0F };
		const auto result = game().FireArrow(shot);
		EXPECT_EQ(result.damageApplied, 20.0F);
		EXPECT_EQ(result.impactUsed, gameImpact);
		EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), 1u);
	}

	TEST_F(Arrows, TwoArrowsStruckBeforeEitherHitAreConsumedOldestFirst)
	{
		// Each strike queues its own entry, and the action is swapped between them. Both entries
		// share archer, deer, point and final value, so only their order tells them apart. The
		// first hit must give 10 × 2 = 20 with ruleImpact and the second 10 × 3 = 30 with
		// gameImpact; newest first would swap the results.
		QueueOnImpact(2.0F, ruleImpact);
		const auto first = game().StrikeWith(ShotAtDeer(10.0F));
		QueueOnImpact(3.0F, gameImpact);
		const auto second = game().StrikeWith(ShotAtDeer(10.0F));

		const auto one = game().ProcessHit(first);
		const auto two = game().ProcessHit(second);
		EXPECT_EQ(one.damageApplied, 20.0F);
		EXPECT_EQ(one.impactUsed, ruleImpact);
		EXPECT_EQ(two.damageApplied, 30.0F);
		EXPECT_EQ(two.impactUsed, gameImpact);
	}

	struct NoHandlerCase
	{
		const char* name;
		int impacts;       // 0: no impact record
		bool noCollidee;   // the first record names nothing
		bool staleHandle;  // the first record's collidee no longer resolves
	};

	class NoHandler : public Arrows, public ::testing::WithParamInterface<NoHandlerCase>
	{};

	TEST_P(NoHandler, TheVirtualCallIsStillMade)
	{
		const auto& c = GetParam();
		auto shot = ShotAtDeer();
		// Zero empties the list; two appends a copy of the first record. The copy is made before
		// the flags below are set, so in the two-record case only the first record loses its
		// collidee.
		shot.impacts.resize(static_cast<std::size_t>(c.impacts), shot.impacts.empty() ? sim::ImpactRecord{} : shot.impacts.front());
		// With an empty list, front() would be undefined behaviour.
		if (c.impacts > 0) {
			shot.impacts.front().noCollidee = c.noCollidee;
			if (c.staleHandle) {
				// The handle is taken from a real actor and then invalidated, so the record names
				// something that existed but no longer resolves, unlike a record that names
				// nothing.
				auto* ghost = PlaceActor("Ghost");
				shot.impacts.front().collidee = game().HandleOf(ghost);
				game().InvalidateHandle(shot.impacts.front().collidee);
			}
		}
		const auto strike = game().StrikeWith(shot);
		EXPECT_TRUE(test::ImpactCalls().empty());
		EXPECT_TRUE(strike.virtualCalled);
	}

	INSTANTIATE_TEST_SUITE_P(Arrows, NoHandler,
		::testing::Values(NoHandlerCase{ "empty_impact_list", 0, false, false },
			NoHandlerCase{ "no_collidee", 1, true, false }, NoHandlerCase{ "stale_handle", 1, false, true },
			// Later records are not looked at.
			NoHandlerCase{ "only_a_later_record_names_the_target", 2, true, false }),
		[](const auto& p) { return std::string{ p.param.name }; });

	TEST_F(Arrows, AnExceptionInTheHandlerStaysOutOfTheGame)
	{
		// The handler throws after recording the call, so one call is still counted. The hook has
		// to catch the exception, log its text and go on to the virtual call; nothing was queued,
		// so the hit deals its plain 20.
		test::ThrowFromNextImpact("boom");
		const auto result = game().FireArrow(ShotAtDeer(20.0F));
		EXPECT_EQ(test::ImpactCalls().size(), 1u);
		EXPECT_TRUE(result.strike.virtualCalled);
		EXPECT_TRUE(result.hitProcessed);
		EXPECT_EQ(result.damageApplied, 20.0F);
		EXPECT_TRUE(Logged("[error] projectile impact: boom"));
	}
}
