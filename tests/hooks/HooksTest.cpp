// The four patches in the simulated game: the sites of both address columns, the bytes written,
// the refusal that writes nothing, and whole arrows played through the patched machine code.
#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "DamageHook.h"
#include "Doubles.h"
#include "Hooks.h"
#include "SKSE/API.h"
#include "SKSE/Patch.h"
#include "SKSE/Trampoline.h"
#include "sim/Game.h"
#include "sim/World.h"
#include "support/BootedGame.h"
#include "support/Runtimes.h"

namespace
{
	using sim::Site;

	constexpr auto kSE = support::kRuntime1597;
	constexpr auto kAE = support::kRuntime161170;
	constexpr REL::GameVersion k1799{ 1, 7, 99, 0 };
	constexpr REL::GameVersion k17104{ 1, 7, 104, 0 };
	// AllSites stores its snapshots in this order, so two snapshots compare site by site.
	constexpr Site kSites[] = { Site::kDamage, Site::kImpactData, Site::kProjectileImpact, Site::kHitData };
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

	sim::GameOptions Options(const REL::GameVersion& version)
	{
		sim::GameOptions options;
		options.version = version;
		return options;
	}

	// A build of the game with other bytes at `site`.
	sim::GameOptions OtherBytesAt(Site site, const REL::GameVersion& version)
	{
		// One flag at most becomes true, so the other three sites keep the expected bytes and a
		// refusal can only be put down to `site`.
		auto options = Options(version);
		options.otherDamageSite = site == Site::kDamage;
		options.otherImpactDataSite = site == Site::kImpactData;
		options.otherProjectileImpactSite = site == Site::kProjectileImpact;
		options.otherHitDataSite = site == Site::kHitData;
		return options;
	}

	RE::Actor* PlaceActor(const char* name, RE::NiPoint3 position = {})
	{
		sim::ActorSpec desc;
		desc.name = name;
		desc.position = position;
		return sim::PlaceActor(desc);
	}

	// Maps a simulated site to the selector the hooks use for it, so the tests compare the real
	// address table with the game's. The hit-data case leaves the switch and shares the final
	// return, which gives every path a value.
	const REL::RuntimeSelector& SelectorOf(Site site)
	{
		switch (site) {
		case Site::kDamage:
			return Hooks::kDamageSite;
		case Site::kImpactData:
			return Hooks::kImpactDataSite;
		case Site::kProjectileImpact:
			return Hooks::kProjectileImpactSite;
		case Site::kHitData:
			break;
		}
		return Hooks::kHitDataSite;
	}

	// A freshly booted game in its own folder, found by the kit as the running game.
	class PatchedGame : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The ring keeps the last 64 messages in memory. The pattern puts the level in front,
			// which is why the tests look for text such as "[info] Tarsivel loaded."
			_log = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
			_log->set_pattern("[%l] %v");
			spdlog::set_default_logger(std::make_shared<spdlog::logger>("hooks test", _log));
			spdlog::set_level(spdlog::level::info);
		}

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

		std::array<SiteBytes, 4> AllSites(const sim::Game& game) const
		{
			std::array<SiteBytes, 4> all{};
			for (std::size_t i = 0; i < std::size(kSites); ++i)
				all[i] = BytesAt(game.SiteAddress(kSites[i]));
			return all;
		}

		// Matches part of a line, so callers may leave out the level prefix to rule out a message
		// at any level.
		[[nodiscard]] bool Logged(const std::string& line) const
		{
			for (const auto& l : _log->last_formatted())
				if (l.find(line) != std::string::npos)
					return true;
			return false;
		}

	private:
		std::optional<support::BootedGame> _game;
		std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _log;
	};

	class BothRuntimes : public PatchedGame, public ::testing::WithParamInterface<REL::GameVersion>
	{};

	TEST_P(BothRuntimes, SitesComeFromTheRunningVersionsColumn)
	{
		const auto version = GetParam();
		const auto& game = Boot(Options(version));
		for (const auto site : kSites) {
			// The id and offset are checked apart from the final address, so a failure tells a
			// wrong table entry from a wrong address calculation.
			const auto& location = SelectorOf(site).Select(version);
			EXPECT_EQ(location.id, game.SiteId(site));
			EXPECT_EQ(static_cast<std::size_t>(location.offset), game.SiteOffset(site));
			EXPECT_EQ(SelectorOf(site).Address(version), game.SiteAddress(site));
		}
	}

	TEST_P(BothRuntimes, InstallWritesEachPatchAndKeepsTheDisplacedTargets)
	{
		const auto version = GetParam();
		auto& game = Boot(Options(version));
		// Both call targets must be read before Install, which overwrites the calls that hold
		// them. They are compared below with the targets the hooks keep.
		const auto impactTarget = game.SiteCallTarget(Site::kImpactData);
		const auto hitTarget = game.SiteCallTarget(Site::kHitData);

		ASSERT_TRUE(Hooks::Check(version));
		ASSERT_TRUE(Hooks::Install(version));
		EXPECT_TRUE(Logged("[info] Tarsivel loaded."));

		const auto damage = game.SiteAddress(Site::kDamage);
		const auto bytes = BytesAt(damage);
		EXPECT_EQ(bytes[0], 0xE9);
		// The displaced lea is eight bytes long and the jump five, so three nops fill the rest,
		// and the stub's return to damage + 8 lands on the next whole instruction.
		EXPECT_EQ((std::array<std::uint8_t, 3>{ bytes[5], bytes[6], bytes[7] }), (std::array<std::uint8_t, 3>{ 0x90, 0x90, 0x90 }));
		const auto stub = Destination(damage);
		ASSERT_NE(stub, 0u);
		// A second stub built from the same return address and version must equal the installed
		// one byte for byte. This works although the two lie at different addresses, because the
		// stub reaches its two absolute addresses relative to its own position.
		const Hooks::DamageHook::Patch expected{ damage + 8, version };
		EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(stub), expected.getCode(), expected.getSize()), 0);

		const auto impact = game.SiteAddress(Site::kImpactData);
		EXPECT_EQ(BytesAt(impact)[0], 0xE8);
		EXPECT_EQ(Destination(impact), reinterpret_cast<std::uintptr_t>(&Hooks::ImpactDataHook));
		EXPECT_EQ(Hooks::ImpactDataTarget, impactTarget);

		const auto projectile = game.SiteAddress(Site::kProjectileImpact);
		EXPECT_EQ(BytesAt(projectile)[0], 0xE8);
		// A rel32 call takes five bytes; the nop fills the sixth byte of this site.
		EXPECT_EQ(BytesAt(projectile)[5], 0x90);
		EXPECT_EQ(Destination(projectile), reinterpret_cast<std::uintptr_t>(&Hooks::ProjectileImpactHook));

		const auto hit = game.SiteAddress(Site::kHitData);
		EXPECT_EQ(BytesAt(hit)[0], 0xE8);
		EXPECT_EQ(Destination(hit), reinterpret_cast<std::uintptr_t>(&Hooks::HitDataHook));
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Hooks::HitDataTarget), hitTarget);
	}

	TEST_P(BothRuntimes, TheDamagePatchTakesStubSizePlusASlot)
	{
		const auto version = GetParam();
		auto& game = Boot(Options(version));
		Hooks::DamageHook::Install(game.SiteAddress(Site::kDamage), version);
		// The stub has 23 bytes of code and two 8-byte addresses, 39 in all; the 14-byte jump slot
		// brings it to 53. Capacity and allocated size agree, so the patch reserves exactly what
		// it uses.
		EXPECT_EQ(SKSE::GetTrampoline().capacity(), 53u);
		EXPECT_EQ(SKSE::GetTrampoline().allocated_size(), 53u);
	}

	TEST_P(BothRuntimes, TheDamageSiteDisturbsNoRegisterTheGameKeeps)
	{
		const auto version = GetParam();
		auto& game = Boot(Options(version));
		// The unpatched pass comes first as a baseline: it shows that the game function itself
		// reports no mismatch and leaves CapturedHitDamage alone. Install then runs once, and the
		// same three damages go through the patched site.
		for (const bool patched : { false, true }) {
			if (patched) {
				ASSERT_TRUE(Hooks::Install(version));
			}
			for (const float damage : { 25.0F, 0.0F, -3.5F }) {
				RE::HitData hit{};
				hit.totalDamage = damage;
				// 777 is none of the damages tried, so a capture that did not happen cannot pass
				// for one that did.
				Hooks::CapturedHitDamage = 777.0F;
				const auto mismatch = game.RunDamageFunction(&hit);
				EXPECT_EQ(mismatch, 0u) << sim::MismatchText(mismatch);
				EXPECT_EQ(Hooks::CapturedHitDamage, patched ? damage : 777.0F);
			}
		}
	}

	INSTANTIATE_TEST_SUITE_P(Hooks, BothRuntimes, ::testing::ValuesIn(support::kRuntimes), support::RuntimeNamer{});

	struct RefusalCase
	{
		const char* name;
		REL::GameVersion version;
		Site site;
		const char* line;  // the log line that names the site and the runtime
	};

	class Refusal : public PatchedGame, public ::testing::WithParamInterface<RefusalCase>
	{};

	TEST_P(Refusal, OtherBytesAtAnySiteRefuseAndWriteNothing)
	{
		const auto options = OtherBytesAt(GetParam().site, GetParam().version);
		auto& game = Boot(options);
		const auto before = AllSites(game);

		// Check and Install are each followed by a fresh snapshot, because neither may write when
		// one site is wrong. Install has to find the bad site before it patches the three good
		// ones; a half-patched game would fail the comparison.
		EXPECT_FALSE(Hooks::Check(options.version));
		EXPECT_EQ(AllSites(game), before);
		EXPECT_FALSE(Hooks::Install(options.version));
		EXPECT_TRUE(Logged(std::string{ "[critical] " } + kRefusal));
		EXPECT_TRUE(Logged(std::string{ "[critical] " } + GetParam().line));
		EXPECT_FALSE(Logged("Tarsivel loaded."));
		EXPECT_EQ(AllSites(game), before);
	}

	// The cases of the runtimes this program's game can be (on Windows, one).
	std::vector<RefusalCase> RefusalCases()
	{
		const RefusalCase all[] = {
			{ "damage_se", kSE, Site::kDamage,
				"The damage site (id 42842 + 1609) does not hold the expected bytes on runtime 1.5.97.0." },
			{ "impact_data_se", kSE, Site::kImpactData,
				"The impact-data site (id 36682 + 852) does not hold the expected bytes on runtime 1.5.97.0." },
			{ "projectile_se", kSE, Site::kProjectileImpact,
				"The projectile-impact site (id 43013 + 995) does not hold the expected bytes on runtime 1.5.97.0." },
			{ "hit_data_se", kSE, Site::kHitData,
				"The hit-data site (id 36016 + 2342) does not hold the expected bytes on runtime 1.5.97.0." },
			{ "damage_ae", kAE, Site::kDamage,
				"The damage site (id 44014 + 1581) does not hold the expected bytes on runtime 1.6.1170.0." },
			{ "impact_data_ae", kAE, Site::kImpactData,
				"The impact-data site (id 37690 + 943) does not hold the expected bytes on runtime 1.6.1170.0." },
			{ "projectile_ae", kAE, Site::kProjectileImpact,
				"The projectile-impact site (id 44204 + 980) does not hold the expected bytes on runtime 1.6.1170.0." },
			{ "hit_data_ae", kAE, Site::kHitData,
				"The hit-data site (id 36991 + 2621) does not hold the expected bytes on runtime 1.6.1170.0." },
			// 1.7.x: the AE offsets are tried, and the byte check refuses where they no longer hold.
			{ "damage_1799", k1799, Site::kDamage,
				"The damage site (id 44014 + 1581) does not hold the expected bytes on runtime 1.7.99.0." },
			{ "hit_data_1799", k1799, Site::kHitData,
				"The hit-data site (id 36991 + 2621) does not hold the expected bytes on runtime 1.7.99.0." },
			{ "projectile_17104", k17104, Site::kProjectileImpact,
				"The projectile-impact site (id 44204 + 980) does not hold the expected bytes on runtime 1.7.104.0." },
		};
		std::vector<RefusalCase> cases;
		// Versions outside kRuntimes are dropped here, before the suite is instantiated, so they
		// do not show up as skipped or failed tests.
		for (const auto& c : all)
			if (std::find(support::kRuntimes.begin(), support::kRuntimes.end(), c.version) != support::kRuntimes.end())
				cases.push_back(c);
		return cases;
	}

	INSTANTIATE_TEST_SUITE_P(Hooks, Refusal, ::testing::ValuesIn(RefusalCases()),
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
