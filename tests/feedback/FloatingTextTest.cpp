// Floating text: owned texts, the widget invoke and its arguments, the line of
// sight between non-player actors, placement and scale, and the start-up data.

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "FeedbackWorld.h"
#include "support/Allocations.h"
#include "Notifications.h"
#include "support/Assertions.h"

namespace
{
	using Tarsivel::FloatingTextBatch;
	using Tarsivel::FloatingTextEntry;
	using Value = sim::Value;

	// Every test starts with the floating text prepared but the widget closed, so a test that
	// expects an invoke must call OpenWidget() first.
	class FloatingText : public feedback::World
	{};

	TEST_F(FloatingText, AnEntryOwnsItsCopyAndCopiesCopy)
	{
		char text[] = "Head";
		FloatingTextEntry entry(text, 0xff8000, 24);
		// Changing the source buffer after construction shows that the entry does not point into
		// it.
		text[0] = 'X';
		EXPECT_STREQ(entry.text.GetString(), "Head");
		EXPECT_TRUE(entry.ownsText);
		EXPECT_EQ(entry.size.GetType(), RE::GFxValue::ValueType::kNumber);
		EXPECT_EQ(entry.size.GetNumber(), 24.0);
		EXPECT_EQ(entry.color.GetNumber(), static_cast<double>(0xff8000));

		FloatingTextEntry copy(entry);
		// Different pointers with equal text mean a deep copy, so each entry can release its own
		// buffer.
		EXPECT_NE(copy.text.GetString(), entry.text.GetString());
		EXPECT_STREQ(copy.text.GetString(), "Head");
		EXPECT_TRUE(copy.ownsText);

		// The pointer is kept before the move to show that the buffer itself changes hands and no
		// new copy is made.
		const char* held = copy.text.GetString();
		FloatingTextEntry moved(std::move(copy));
		EXPECT_EQ(moved.text.GetString(), held);
		EXPECT_TRUE(moved.ownsText);
		// The source must give up both the flag and the pointer, or two entries would own one
		// buffer.
		EXPECT_FALSE(copy.ownsText);  // NOLINT: the moved-from state is the point
		EXPECT_EQ(copy.text.GetString(), nullptr);
		FloatingTextEntry ofMovedFrom(copy);  // copies nothing it does not own
		EXPECT_FALSE(ofMovedFrom.ownsText);

		// The target already owns a text here, so assignment has to replace a held buffer and
		// still end with a copy of its own.
		FloatingTextEntry assigned("Body", 1, 2);
		assigned = entry;
		EXPECT_STREQ(assigned.text.GetString(), "Head");
		EXPECT_NE(assigned.text.GetString(), entry.text.GetString());
	}

	// Add is the first gate: a refused text leaves no entry, and Show then creates no movie arrays
	// either.
	TEST_F(FloatingText, WithoutTheWidgetAddRefusesAndShowCallsNothing)
	{
		FloatingTextBatch batch;
		EXPECT_FALSE(batch.Add("Head", 0xff8000, 24));
		EXPECT_TRUE(batch.Entries().empty());
		batch.Show(nullptr, nullptr, 0.0F, 0.0F, 100.0F, true);
		EXPECT_TRUE(sim::Invocations().empty());
		EXPECT_EQ(sim::MovieArraysCreated(), 0u);
	}

	TEST_F(FloatingText, BeforePreparationAddRefuses)
	{
		OpenWidget();
		// A null matrix stands for the unprepared state. The widget is opened first so that its
		// absence cannot be the reason for the refusal.
		Tarsivel::WorldToCameraMatrix = nullptr;
		FloatingTextBatch batch;
		EXPECT_FALSE(batch.Add("Head", 0xff8000, 24));
	}

	// The batch keeps its entries but not the menu. Closing the widget makes Add refuse "second"
	// and Show call nothing, yet "first" survives and goes out with "third" once the widget is
	// open again.
	TEST_F(FloatingText, TheMenuIsLookedUpAnewByEveryCall)
	{
		FloatingTextBatch batch;
		OpenWidget();
		EXPECT_TRUE(batch.Add("first", 1, 1));
		CloseWidget();
		EXPECT_FALSE(batch.Add("second", 2, 2));
		batch.Show(nullptr, nullptr, 0.0F, 0.0F, 100.0F, true);
		EXPECT_TRUE(sim::Invocations().empty());

		OpenWidget();
		EXPECT_TRUE(batch.Add("third", 3, 3));
		batch.Show(nullptr, nullptr, 0.0F, 0.0F, 100.0F, true);
		EXPECT_EQ(feedback::InvokedTexts(), (std::vector<std::string>{ "first", "third" }));
	}

	TEST_F(FloatingText, ThreeAddsReachTheWidgetInOneInvokeInOrder)
	{
		OpenWidget();
		auto* menu = sim::FindOpenMenu(sim::kWidgetMenu);
		ASSERT_NE(menu, nullptr);
		// Taken before the batch touches the menu, to be compared after Show.
		const auto menuRefs = sim::RefCount(menu);

		FloatingTextBatch batch;
		ASSERT_TRUE(batch.Add("Headshot", 0xff0000, 30));
		ASSERT_TRUE(batch.Add("", 0x00ff00, 24));  // an empty text is an entry like any other
		ASSERT_TRUE(batch.Add("Burning", 0x0000ff, 18));
		batch.Show(nullptr, nullptr, 0.2F, -0.1F, 100.0F, true);

		const auto invokes = sim::Invocations();
		ASSERT_EQ(invokes.size(), 1u);
		EXPECT_EQ(invokes[0].menu, sim::kWidgetMenu);
		EXPECT_EQ(invokes[0].path, "_root.widget.PopupText");
		EXPECT_FALSE(invokes[0].hadResult);
		// The order is the widget's calling convention: texts, sizes, colours, x, y, scale, weight
		// and a flag. The offsets are multiplied by scale / 100, so x is 0.2 * 1.5 + 0.5 = 0.8 and
		// y is -0.1 * 1.5 + 0.75 = 0.6. The floats are widened to double before the arithmetic
		// because the arguments are compared for exact equality.
		const std::vector<Value> expected{
			sim::Array({ sim::String("Headshot"), sim::String(""), sim::String("Burning") }),
			sim::Array({ sim::Number(30), sim::Number(24), sim::Number(18) }),
			sim::Array({ sim::Number(0xff0000), sim::Number(0x00ff00), sim::Number(0x0000ff) }),
			// No point: the default place (0.5, 0.75) and the largest scale, 150.
			sim::Number(static_cast<double>(0.2F) * 1.5 + 0.5),
			sim::Number(static_cast<double>(-0.1F) * 1.5 + 0.75),
			sim::Number(150.0),
			sim::Number(100.0),
			sim::Boolean(true),
		};
		EXPECT_EQ(invokes[0].args, expected);

		// The arrays and the menu reference are given back once the call is done.
		EXPECT_EQ(sim::MovieArraysCreated(), 3u);
		EXPECT_EQ(sim::LiveMovieArrays(), 0u);
		EXPECT_EQ(sim::RefCount(menu), menuRefs);
	}

	// The entries of a usual impact sit in the batch itself; only the texts are copied
	// to the heap. The game's own menu look-up is measured apart and discounted.
	TEST_F(FloatingText, ABatchAllocatesOnlyItsTextCopies)
	{
		if (!support::CountingAllocations())
			GTEST_SKIP() << "the sanitizer owns operator new";
		OpenWidget();
		auto lookUp = [] { (void)RE::UI::GetSingleton()->GetMenu(RE::BSFixedString{ sim::kWidgetMenu }); };
		lookUp();  // the game's first-use growth
		// The second look-up is the one measured, so one-time growth does not inflate the cost of
		// each call.
		const auto start = support::AllocationCount();
		lookUp();
		const auto perLookUp = support::AllocationCount() - start;

		constexpr std::size_t kTexts = 8;
		std::size_t made = 0;
		{
			// Counting starts before the batch is constructed, so an allocation by the batch
			// itself would show up too.
			const auto before = support::AllocationCount();
			FloatingTextBatch batch;
			for (std::size_t i = 0; i < kTexts; ++i)
				(void)batch.Add("Headshot", 1, 1);
			// Read before the assertion, so that nothing the test framework allocates is counted.
			made = support::AllocationCount() - before;
			ASSERT_EQ(batch.Entries().size(), kTexts);
		}
		// Each Add costs one menu look-up and one text copy. With one allocation per look-up the
		// total is 8 * (1 + 1) = 16; a batch that moved its entries to the heap would exceed it.
		EXPECT_EQ(made, kTexts * (perLookUp + 1)) << perLookUp << " per look-up";

		// Formatting a short number must fit the buffer's inline storage, so creating, filling and
		// destroying it leaves the count unchanged.
		const auto before = support::AllocationCount();
		{
			fmt::memory_buffer text;
			Tarsivel::FormatShotDifficulty(text, 2.5F);
		}
		EXPECT_EQ(support::AllocationCount() - before, 0u);
	}

	// All bits set must arrive as 4294967295. A conversion through a signed 32-bit integer on the
	// way to the double would give -1.
	TEST_F(FloatingText, SizesAndColoursAreUnsigned32Bit)
	{
		OpenWidget();
		FloatingTextBatch batch;
		ASSERT_TRUE(batch.Add("x", static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1)));
		batch.Show(nullptr, nullptr, 0.0F, 0.0F, 50.0F, true);
		EXPECT_EQ(feedback::InvokedNumbers(1), (std::vector<double>{ 4294967295.0 }));
		EXPECT_EQ(feedback::InvokedNumbers(2), (std::vector<double>{ 4294967295.0 }));
	}

	TEST_F(FloatingText, AnEmptyBatchEvaluatesNothingAndCallsNothing)
	{
		OpenWidget();
		auto* shooter = PlaceNpc({ 0, 100, 0 }, "Archer");
		auto* target = PlaceNpc();
		(void)shooter;
		FloatingTextBatch batch;
		// A non-player target and a false last argument would normally call for the line-of-sight
		// check. Zero evaluations show that the empty batch is noticed before it.
		batch.Show(target->AsReference(), &target->GetPosition(), 0.0F, 0.0F, 50.0F, false);
		EXPECT_EQ(sim::ConditionEvaluations(), 0u);
		EXPECT_TRUE(sim::Invocations().empty());
	}

	// Who may see the texts of a hit: the player's line of sight decides only
	// between two non-player actors, and a hidden hit has no fallback.
	TEST_F(FloatingText, LineOfSightGatesHitsBetweenNonPlayerActors)
	{
		struct Case
		{
			const char* what;
			bool shooterIsPlayer;
			bool targetIsPlayer;
			bool lineOfSight;
			bool shown;
			// Expected runs of the condition: 0 means that the player's part in the hit settles
			// the matter without asking the game.
			std::size_t evaluations;
		};
		const Case cases[] = {
			{ "NPC on NPC, in sight", false, false, true, true, 1 },
			{ "NPC on NPC, out of sight", false, false, false, false, 1 },
			{ "player's arrow, out of sight", true, false, false, true, 0 },
			{ "player struck, out of sight", false, true, false, true, 0 },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.what);
			// The invoke and evaluation counts are totals, so each case needs a fresh game. The
			// widget, player and NPC must then be set up again.
			Reboot();
			OpenWidget();
			auto* player = ThePlayer();
			auto* npc = PlaceNpc();
			RE::TESObjectREFR* target = c.targetIsPlayer ? player->AsReference() : npc->AsReference();
			// The sight line runs from the player to the target, even though the player takes no
			// part in an NPC's hit on another NPC.
			sim::SetLineOfSight(player, target, c.lineOfSight);

			FloatingTextBatch batch;
			ASSERT_TRUE(batch.Add("Headshot", 1, 24));
			batch.Show(target, &target->GetPosition(), 0.0F, 0.0F, 50.0F, c.shooterIsPlayer);
			EXPECT_EQ(sim::Invocations().size(), c.shown ? 1u : 0u);
			EXPECT_EQ(sim::ConditionEvaluations(), c.evaluations);
			// Hidden texts must not turn up as HUD notifications instead.
			EXPECT_TRUE(sim::Notifications().empty());
		}
	}

	// A plain TEST, as the function needs no booted game.
	TEST(FloatingTextScale, DepthToScale)
	{
		struct Case
		{
			bool projected;
			float depth;
			double scale;
		};
		// The values follow 4000 * (1 - depth), held between 75 and 150: 0.97 gives 0.03 * 4000 =
		// 120, while 0.99 gives 40 and is raised to 75. A depth that is not a number gets the
		// largest scale, like a missing point.
		const Case cases[] = {
			{ true, 0.97F, 120.0 },  // e = 33.3
			{ true, 0.98F, 80.0 },
			{ true, 0.99F, 75.0 },   // far: 40, raised to the least scale
			{ true, 0.96F, 150.0 },  // near: 160, cut to the largest
			{ true, 0.5F, 150.0 },
			{ true, 1.0F, 75.0 },    // at or behind the far plane
			{ true, 3.0F, 75.0 },
			{ false, 0.5F, 150.0 },  // no point
			{ true, std::numeric_limits<float>::quiet_NaN(), 150.0 },
		};
		// The tolerance is needed because depths such as 0.97F are not exact, and the factor of
		// 4000 enlarges the error to about 0.0001.
		for (const auto& c : cases)
			EXPECT_NEAR(Tarsivel::FloatingTextScale(c.projected, c.depth), c.scale, 1e-3)
				<< "projected " << c.projected << " depth " << c.depth;
	}

	// The impact point goes through the game's projection; position and scale follow.
	TEST_F(FloatingText, AProjectedPointPlacesAndScalesTheTexts)
	{
		const RE::NiPoint3 points[] = { { 0, 400, 120 }, { 200, 3000, 50 }, { 0, 20000, 0 } };
		for (const auto& point : points) {
			SCOPED_TRACE(::testing::Message() << point.x << "," << point.y << "," << point.z);
			Reboot();
			OpenWidget();
			sim::SetCamera({});

			// The expected place comes from the same projection the code uses, so this checks how
			// the result is applied and not the projection itself.
			float x = 0, y = 0, z = 0;
			(void)RE::NiCamera::WorldPtToScreenPt3(sim::WorldToCameraMatrix(), { 0, 1, 0, 1 }, point, x, y, z, 1e-5F);
			const double scale = Tarsivel::FloatingTextScale(true, z);

			FloatingTextBatch batch;
			ASSERT_TRUE(batch.Add("Headshot", 1, 24));
			batch.Show(nullptr, &point, 0.1F, 0.2F, 100.0F, true);
			const auto args = feedback::OnlyInvokeArgs();
			// Stops here on a wrong count, since the indexes below would otherwise run past the
			// end.
			ASSERT_EQ(args.size(), 8u);
			// The offset grows with the scale before the projected place is added: at scale 120 an
			// offset of 0.1 moves the text by 0.12.
			EXPECT_DOUBLE_EQ(args[3].number, static_cast<double>(0.1F) * scale / 100.0 + static_cast<double>(x));
			EXPECT_DOUBLE_EQ(args[4].number, static_cast<double>(0.2F) * scale / 100.0 + static_cast<double>(y));
			EXPECT_DOUBLE_EQ(args[5].number, scale);
		}
	}

	// The handler's placement: no point for the player struck in first person.
	TEST_F(FloatingText, ThePlayerStruckInFirstPersonGetsTheDefaultPlace)
	{
		struct Case
		{
			const char* what;
			bool targetIsPlayer;
			bool cameraPresent;
			std::uint32_t cameraState;
			// False only when the player is struck, a camera exists and its state is 0. Changing
			// any one of these brings the projection back, as the other rows show.
			bool projected;
			double weight;
		};
		const Case cases[] = {
			{ "player struck, first person", true, true, 0, false, 100.0 },
			{ "player struck, third person", true, true, 9, true, 100.0 },
			{ "player struck, no camera", true, false, 0, true, 100.0 },
			{ "NPC struck, first person", false, true, 0, true, 50.0 },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.what);
			Reboot();
			OpenWidget();
			sim::SetCamera({});
			sim::SetPlayerCameraPresent(c.cameraPresent);
			sim::SetCameraState(c.cameraState);
			// Set after Reboot() in every round, so the offsets do not depend on what a reboot
			// does to the settings.
			Settings::Options.FloatingTextOffsetX = 0.1F;
			Settings::Options.FloatingTextOffsetY = -0.2F;
			auto* player = ThePlayer({ 0, 0, 0 });
			auto* npc = PlaceNpc({ 0, 3000, 0 });
			auto* target = c.targetIsPlayer ? player->AsActor() : npc;
			// Far in front of the camera, so a projected point scales below 150.
			const RE::NiPoint3 point{ 0, 5000, 100 };

			FloatingTextBatch batch;
			ASSERT_TRUE(batch.Add("Ouch", 1, 24));
			Tarsivel::ShowImpactText(batch, target, point, false, c.targetIsPlayer);
			const auto args = feedback::OnlyInvokeArgs();
			ASSERT_EQ(args.size(), 8u);
			if (c.projected) {
				// A scale under the maximum is enough to tell the cases apart, because the default
				// place always comes with 150.
				EXPECT_LT(args[5].number, 150.0);
			} else {
				// With the default place the offsets are scaled by 1.5, giving x = 0.5 + 0.15 =
				// 0.65 and y = 0.75 - 0.3 = 0.45.
				EXPECT_DOUBLE_EQ(args[3].number, 0.5 + static_cast<double>(0.1F) * 1.5);
				EXPECT_DOUBLE_EQ(args[4].number, 0.75 + static_cast<double>(-0.2F) * 1.5);
				EXPECT_DOUBLE_EQ(args[5].number, 150.0);
			}
			// The weight depends on who is struck, 100 for the player and 50 for an NPC, and not
			// on whether the point was projected.
			EXPECT_EQ(args[6].number, c.weight);
		}
	}

	// The item passes when function 27 returns exactly 1.0 for the subject. Both parameters are
	// null, so the stored condition names no actor.
	TEST_F(FloatingText, TheLineOfSightConditionIsOneItemOfFunction27)
	{
		const auto* condition = Tarsivel::LineOfSightCondition;
		ASSERT_NE(condition, nullptr);
		const auto* item = condition->head;
		ASSERT_NE(item, nullptr);
		EXPECT_EQ(item->next, nullptr);
		EXPECT_EQ(item->data.function, 27);
		EXPECT_EQ(item->data.comparisonValue.f, 1.0F);
		EXPECT_EQ(item->data.params[0], nullptr);
		EXPECT_EQ(item->data.params[1], nullptr);
		EXPECT_EQ(item->data.runOnRef, 0U);
		EXPECT_EQ(item->data.object, RE::CONDITION_ITEM_DATA::RunOn::kSubject);
		EXPECT_EQ(item->data.GetOpCode(), RE::CONDITION_ITEM_DATA::OpCode::kEqualTo);
		EXPECT_EQ(item->data.flags, 0);
	}

	TEST_F(FloatingText, ThePreparedDataLivesInTheGameHeap)
	{
		// The fixture has already prepared the text once, so the count is taken just before a
		// second call and only that call is measured.
		const auto before = Game().HeapLiveBlocks();
		Tarsivel::PrepareFloatingText(Game().Version());
		EXPECT_EQ(Game().HeapLiveBlocks(), before + 2);  // the list and its one item
		EXPECT_EQ(Tarsivel::WorldToCameraMatrix, &sim::WorldToCameraMatrix());
	}

	// The matrix id follows the runtime: 519579 up to 1.5.97, 406126 above.
	class FloatingTextOnOldRuntime : public feedback::World
	{
	protected:
		[[nodiscard]] support::GameSetup Needs() const override
		{
			// Starts from the base setup to keep the floating text prepared, and changes the
			// runtime alone.
			auto setup = World::Needs();
			setup.runtime = support::kRuntime1597;
			return setup;
		}
	};

	TEST_F(FloatingTextOnOldRuntime, TakesTheOlderMatrixEntry)
	{
		// Without this check a missing table entry and a null matrix pointer would both be 0, and
		// the comparison below would pass.
		EXPECT_NE(Game().AddressOf(519579), 0u);
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Tarsivel::WorldToCameraMatrix), Game().AddressOf(519579));
	}

	TEST_F(FloatingText, TakesTheNewerMatrixEntryAbove1597)
	{
		// Guards against the same match of two zeros for the newer id.
		EXPECT_NE(Game().AddressOf(406126), 0u);
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Tarsivel::WorldToCameraMatrix), Game().AddressOf(406126));
	}

	TEST_F(FloatingText, AHeapThatRefusesEndsTheGameNamingOperatorNew)
	{
		support::Sandbox sandbox;
		// The refusal ends the process, so it runs in a forked child. The logger and the refusing
		// heap are set up inside the child and leave the test's own process as it was.
		const auto result = support::RunForked(sandbox, [&] {
			auto logger = std::make_shared<spdlog::logger>("test",
				std::make_shared<spdlog::sinks::basic_file_sink_mt>(sandbox.LogFile().string(), true));
			// Puts the function name before the level and the message, which is what lets the log
			// be searched for "operator new" below.
			logger->set_pattern("%! [%l] %v");
			spdlog::set_default_logger(logger);
			Game().SetHeapRefuses(true);
			Tarsivel::PrepareFloatingText(Game().Version());
		});
		EXPECT_EQ(result.exitCode, 1) << result.Describe();
		ASSERT_EQ(result.boxes.size(), 1u) << result.Describe();
		// The directory is optional and the line number free, so the match survives other build
		// paths and edits to the source.
		EXPECT_TRUE(std::regex_match(result.boxes[0].text, std::regex{ "(.*/)?FloatingText\\.cpp\\([0-9]+\\): out of memory" }))
			<< result.boxes[0].text;
		bool named = false;
		for (const auto& line : result.LogLines())
			named = named || (line.find("operator new") != std::string::npos && line.ends_with("[critical] out of memory"));
		EXPECT_TRUE(named) << result.Describe();
	}
}
