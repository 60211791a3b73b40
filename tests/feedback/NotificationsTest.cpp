// The hit message by notification mode, with and without the widget; the player
// struck; hit sounds; debug notices; the channels' texts and drop-if-queued flags.

#include "FeedbackWorld.h"
#include "Notifications.h"

namespace
{
	using Tarsivel::FloatingTextBatch;

	// Calls the notification functions directly, without an impact, and reads the outcome in two
	// places: the entries left in a FloatingTextBatch for the widget, and the simulated game's
	// record of HUD texts, console lines and sounds. SetUp provides one rule and three actors; a
	// test then changes just the options or rule fields it is about.
	class Notifications : public feedback::World
	{
	protected:
		void SetUp() override
		{
			World::SetUp();
			player = ThePlayer()->AsActor();
			npc = PlaceNpc({ 0, 500, 0 }, "Bandit");
			other = PlaceNpc({ 0, 900, 0 }, "Archer");
			rule = feedback::Rule(".*");
			rule.Message = "Headshot!";
			// The two colours differ so that a test can tell a hit on the player (self, 0xff4040)
			// from a hit by the player on somebody else (enemy, 0xff8000).
			rule.FloatingColorSelf = 0xff4040;
			rule.FloatingColorEnemy = 0xff8000;
			rule.FloatingTextSize = 30;
		}

		RE::Actor* player{ nullptr };  // the player's actor
		RE::Actor* npc{ nullptr };
		RE::Actor* other{ nullptr };
		Settings::LocationRule rule;
	};

	// Player shoots an NPC: floating output for modes 1 and 3, HUD for 2 and 3, and
	// the HUD in place of a floating text that cannot be shown. Never twice.
	TEST_F(Notifications, ModesWithAndWithoutTheWidget)
	{
		struct Case
		{
			std::int32_t mode;
			bool widget;
			// Expected entries in the batch, then expected texts on the HUD.
			std::size_t floating;
			std::size_t hud;
		};
		const Case cases[] = {
			{ 0, true, 0, 0 }, { 0, false, 0, 0 },
			{ 1, true, 1, 0 }, { 1, false, 0, 1 },
			{ 2, true, 0, 1 }, { 2, false, 0, 1 },
			{ 3, true, 1, 1 }, { 3, false, 0, 1 },
			{ 4, true, 0, 0 }, { 4, false, 0, 0 },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.widget ? " with" : " without") << " widget");
			// The counts below are absolute, so neither texts nor an open widget may be left over
			// from the case before. The widget and the option are therefore set after the reboot.
			Reboot();
			if (c.widget)
				OpenWidget();
			Settings::Options.HitNotificationMode = c.mode;

			FloatingTextBatch batch;
			// The flags say that the shooter is the player and the target is not. Mode 3 without
			// the widget is where a text could appear twice: the mode's own HUD text and the
			// fallback must come to one notification.
			Tarsivel::ShowHitMessage(rule, player, true, false, batch);
			// ASSERT leaves the test function at once, which keeps the index below off an empty
			// batch; the remaining cases are then not run.
			ASSERT_EQ(batch.Entries().size(), c.floating);
			if (c.floating) {
				EXPECT_STREQ(batch.Entries()[0].text.GetString(), "Headshot!");
				EXPECT_EQ(batch.Entries()[0].color.GetNumber(), static_cast<double>(0xff8000));
				EXPECT_EQ(batch.Entries()[0].size.GetNumber(), 30.0);
			}
			const auto hud = sim::Notifications();
			ASSERT_EQ(hud.size(), c.hud);
			if (c.hud) {
				EXPECT_EQ(hud[0].text, "Headshot!");  // as written, not formatted
				EXPECT_FALSE(hud[0].dropIfQueued);
				EXPECT_FALSE(hud[0].hadSound);
			}
		}
	}

	// With the player as target, PlayerHitNotification must be on before the mode counts: mode 2
	// gives one HUD text with the option on and none with it off.
	TEST_F(Notifications, ThePlayerStruckHearsWhoShot)
	{
		struct Case
		{
			std::int32_t mode;
			bool widget;
			bool playerHitNotification;
			std::size_t floating;
			std::size_t hud;
		};
		const Case cases[] = {
			{ 2, true, true, 0, 1 },
			{ 2, true, false, 0, 0 },
			{ 1, true, true, 1, 0 },
			{ 1, true, false, 0, 0 },  // not allowed, so no failed Add and no HUD either
			{ 1, false, true, 0, 1 },
			{ 3, true, true, 1, 1 },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " widget " << c.widget << " PlayerHitNotification "
			                                  << c.playerHitNotification);
			Reboot();
			if (c.widget)
				OpenWidget();
			Settings::Options.HitNotificationMode = c.mode;
			Settings::Options.PlayerHitNotification = c.playerHitNotification;

			FloatingTextBatch batch;
			Tarsivel::ShowHitMessage(rule, npc, false, true, batch);
			ASSERT_EQ(batch.Entries().size(), c.floating);
			if (c.floating) {
				EXPECT_EQ(batch.Entries()[0].color.GetNumber(), static_cast<double>(0xff4040));
			}
			const auto hud = sim::Notifications();
			ASSERT_EQ(hud.size(), c.hud);
			if (c.hud) {
				// The HUD text is the message, " by " and the shooter's name, and it is flagged to
				// drop if queued, unlike the plain message for the player's own shot.
				EXPECT_EQ(hud[0].text, "Headshot! by Bandit");
				EXPECT_TRUE(hud[0].dropIfQueued);
			}
		}
	}

	TEST_F(Notifications, BetweenNonPlayerActorsOnlyFloatingTextAndOnlyWhenAsked)
	{
		for (const bool npcHits : { false, true }) {
			SCOPED_TRACE(::testing::Message() << "NPCHitNotification " << npcHits);
			Reboot();
			OpenWidget();
			Settings::Options.HitNotificationMode = 3;
			Settings::Options.NPCHitNotification = npcHits;
			FloatingTextBatch batch;
			Tarsivel::ShowHitMessage(rule, other, false, false, batch);
			EXPECT_EQ(batch.Entries().size(), npcHits ? 1u : 0u);
			EXPECT_TRUE(sim::Notifications().empty());

			// Without the widget the floating text fails, yet the HUD stays silent.
			CloseWidget();
			// The batch is the one used above and may still hold that entry, so only the HUD is
			// checked after this call.
			Tarsivel::ShowHitMessage(rule, other, false, false, batch);
			EXPECT_TRUE(sim::Notifications().empty());
		}
	}

	TEST_F(Notifications, TheFloatingMessageIsPreferredForTheWidgetOnly)
	{
		rule.MessageFloating = "HEAD";
		Settings::Options.HitNotificationMode = 3;
		OpenWidget();
		FloatingTextBatch batch;
		Tarsivel::ShowHitMessage(rule, player, true, false, batch);
		ASSERT_EQ(batch.Entries().size(), 1u);
		EXPECT_STREQ(batch.Entries()[0].text.GetString(), "HEAD");
		// Mode 3 serves both channels from one call: the widget gets MessageFloating while the HUD
		// keeps Message.
		EXPECT_EQ(feedback::HudTexts(), (std::vector<std::string>{ "Headshot!" }));
	}

	TEST_F(Notifications, AFloatingMessageAloneNeverReachesTheHud)
	{
		// The message from SetUp has to go, or the fallback would have a text to show.
		rule.Message.clear();
		rule.MessageFloating = "HEAD";
		Settings::Options.HitNotificationMode = 1;  // widget absent: the fallback needs a Message
		FloatingTextBatch batch;
		Tarsivel::ShowHitMessage(rule, player, true, false, batch);
		EXPECT_TRUE(batch.Entries().empty());
		EXPECT_TRUE(sim::Notifications().empty());
	}

	TEST_F(Notifications, ANegativeSizeReachesTheWidgetAsUnsigned)
	{
		rule.FloatingTextSize = -1;
		Settings::Options.HitNotificationMode = 1;
		OpenWidget();
		FloatingTextBatch batch;
		Tarsivel::ShowHitMessage(rule, player, true, false, batch);
		// ShowHitMessage only fills the batch; the number is read from the invoke, so the batch
		// must be shown. As a 32-bit unsigned value -1 becomes 2^32 - 1 = 4294967295, which a
		// double holds exactly.
		batch.Show(npc->AsReference(), nullptr, 0.0F, 0.0F, 100.0F, true);
		EXPECT_EQ(feedback::InvokedNumbers(1), (std::vector<double>{ 4294967295.0 }));
	}

	TEST_F(Notifications, HitSoundOnlyForHitsThatInvolveThePlayer)
	{
		(void)sim::MakeSound("WPNArrowImpactFlesh");
		struct Case
		{
			bool shooterIsPlayer;
			bool targetIsPlayer;
			bool playerHitSound;
			const char* sound;
			bool played;
		};
		// PlayerHitSound matters only when the player is struck: the first case plays with it off,
		// and the fourth stays silent with it on. An empty sound name plays nothing.
		const Case cases[] = {
			{ true, false, false, "WPNArrowImpactFlesh", true },
			{ false, true, false, "WPNArrowImpactFlesh", false },
			{ false, true, true, "WPNArrowImpactFlesh", true },
			{ false, false, true, "WPNArrowImpactFlesh", false },
			{ true, false, true, "", false },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(::testing::Message() << c.shooterIsPlayer << c.targetIsPlayer << c.playerHitSound << c.sound);
			// This loop does not reboot, so the recorded sounds pile up and a case is judged by
			// how much the list grows.
			const auto before = sim::PlayedSounds().size();
			rule.HitSound = c.sound;
			Settings::Options.PlayerHitSound = c.playerHitSound;
			Tarsivel::PlayRuleHitSound(rule, c.shooterIsPlayer, c.targetIsPlayer);
			const auto played = sim::PlayedSounds();
			ASSERT_EQ(played.size(), before + (c.played ? 1 : 0));
			if (c.played) {
				EXPECT_EQ(played.back(), "WPNArrowImpactFlesh");
			}
		}
	}

	TEST_F(Notifications, DebugNoticesNameTheNode)
	{
		Settings::Options.DebugNotification = false;
		// Both flags are set so that neither channel can stay silent merely because of who shot or
		// was struck.
		Tarsivel::ShowDebugNotices("NPC Head [Head]", true, true);
		EXPECT_TRUE(sim::Notifications().empty());
		EXPECT_TRUE(sim::ConsoleLines().empty());

		Settings::Options.DebugNotification = true;
		Tarsivel::ShowDebugNotices("NPC Head [Head]", true, false);
		Tarsivel::ShowDebugNotices("NPC Spine [Spn0]", false, true);
		Tarsivel::ShowDebugNotices("", true, false);
		// Three calls give two HUD texts, as the notice for the player struck goes to the console.
		// An empty node name still gives a notice, which ends in the space after "hits".
		const auto hud = sim::Notifications();
		ASSERT_EQ(hud.size(), 2u);
		EXPECT_EQ(hud[0].text, "Arrow hits NPC Head [Head]");
		EXPECT_TRUE(hud[0].dropIfQueued);
		EXPECT_EQ(hud[1].text, "Arrow hits ");
		EXPECT_EQ(sim::ConsoleLines(), (std::vector<std::string>{ "Enemy hits your 'NPC Spine [Spn0]'" }));
	}

	// The game keeps a drop-if-queued text out while the same text still waits.
	TEST_F(Notifications, OnlyTheFlaggedChannelsAreDroppedWhileQueued)
	{
		Tarsivel::NotifyPlayerHit("Ouch", "Bandit");
		Tarsivel::NotifyPlayerHit("Ouch", "Bandit");
		Tarsivel::NotifyHitMessage("Headshot!");
		Tarsivel::NotifyHitMessage("Headshot!");
		// Of four texts three stay: the second "Ouch by Bandit" meets its twin and is dropped,
		// while the second "Headshot!" is queued beside the first.
		EXPECT_EQ(sim::QueuedNotifications(),
			(std::vector<std::string>{ "Ouch by Bandit", "Headshot!", "Headshot!" }));
		EXPECT_EQ(sim::DroppedNotifications(), 1u);
	}

	TEST_F(Notifications, ShotDifficultyTextHasOneDecimal)
	{
		// The value is rounded, not cut: 1.26 becomes 1.3 and 15.04 becomes 15.0.
		const std::pair<float, const char*> cases[] = { { 3.0F, "Shot difficulty: 3.0" },
			{ 1.26F, "Shot difficulty: 1.3" }, { 15.04F, "Shot difficulty: 15.0" } };
		for (const auto& [value, text] : cases) {
			fmt::memory_buffer out;
			Tarsivel::FormatShotDifficulty(out, value);
			// EXPECT_STREQ reads up to a null character, which fmt::memory_buffer does not add by
			// itself, so FormatShotDifficulty has to end its text with one.
			EXPECT_STREQ(out.data(), text);
		}
	}

	TEST_F(Notifications, TheMissingPerkLine)
	{
		// PerkConditionsTest.cpp expects the same words through kMissingLine, so a change of the
		// text must reach both places.
		Tarsivel::PrintMissingPerk("NoSuchPerk");
		EXPECT_EQ(sim::ConsoleLines(),
			(std::vector<std::string>{ "Tarsivel: Cannot find perk 'NoSuchPerk' to copy condition from." }));
	}
}
