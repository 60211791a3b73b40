// The kit's user-interface, HUD, console, sound and camera operations, against the game.
#include <cmath>

#include "KitTest.h"

namespace
{
	using namespace gametest;

	class KitFeedbackTest : public KitTest
	{
	};

	TEST_F(KitFeedbackTest, MenusAreFoundByNameOnlyWhileOpenAndCounted)
	{
		auto* ui = RE::UI::GetSingleton();
		ASSERT_NE(ui, nullptr);
		EXPECT_FALSE(ui->GetMenu(sim::kWidgetMenu)) << "the widget is absent until some component opens it";

		auto* menu = sim::OpenMenu(sim::kWidgetMenu);
		{
			// The found pointer counts as one more user of the menu, so its count is 2 inside this
			// scope and 1 after it.
			auto found = ui->GetMenu(RE::BSFixedString{ "PLUMETEXT" });
			ASSERT_EQ(found.get(), menu);
			EXPECT_EQ(sim::RefCount(menu), 2U);
			ASSERT_TRUE(found->uiMovie);
		}
		EXPECT_EQ(sim::RefCount(menu), 1U) << "released after use";
		sim::CloseMenu(sim::kWidgetMenu);
		EXPECT_FALSE(ui->GetMenu(sim::kWidgetMenu));
		EXPECT_EQ(sim::ScaleformErrors(), 0U);
	}

	TEST_F(KitFeedbackTest, InvokeRecordsDecodedArgumentsAndArraysAreReleased)
	{
		// The scope below ends the lives of args and copy before the live arrays are counted.
		// Declared outside it, they would still hold both arrays at that check.
		auto* movie = sim::OpenMenu(sim::kWidgetMenu)->uiMovie.get();
		{
			char first[32] = "Headshot!";
			const std::string second = "Fire Bolt";
			RE::GFxValue args[5];
			RE::GFxMovie::CreateArray(movie, &args[0]);
			RE::GFxMovie::CreateArray(movie, &args[1]);
			EXPECT_EQ(args[0].GetType(), RE::GFxValue::ValueType::kArray);
			EXPECT_TRUE(args[0].IsManaged());
			// The value keeps the address of the buffer and not its text. That is why the later
			// strcpy into first changes what the call delivers, and why such a text must outlive
			// the call.
			EXPECT_TRUE(args[0].PushBack(RE::GFxValue{ static_cast<const char*>(first) }));
			EXPECT_TRUE(args[0].PushBack(RE::GFxValue{ second.c_str() }));
			// 4294967295 is the largest 32-bit unsigned value. A double holds it exactly, whereas
			// a float would round it to 4294967296, so the comparison at the end shows any
			// narrowing on the way.
			EXPECT_TRUE(args[1].PushBack(RE::GFxValue{ 4294967295.0 }));
			args[2].SetNumber(0.75);
			args[3].SetBoolean(true);
			args[4].SetString("plain");
			// args[2] holds a number at this point, so the push is refused and the value stays
			// 0.75, as the recorded arguments confirm.
			EXPECT_FALSE(args[2].PushBack(RE::GFxValue{ 1.0 })) << "only arrays take items";
			EXPECT_EQ(sim::LiveMovieArrays(), 2U);

			RE::GFxValue copy{ args[0] };  // keeps the array alive past the original
			// The new text takes 24 bytes with its terminator and so fits the 32 of the buffer.
			std::strcpy(first, "Changed before the call");
			EXPECT_TRUE(RE::GFxMovie::Invoke(movie, "_root.widget.PopupText", nullptr, args, 5));
			// This drops one of two references to the first array. The copy still holds the other,
			// so two arrays remain alive until the scope ends.
			args[0].SetNull();
			EXPECT_EQ(sim::LiveMovieArrays(), 2U);
		}
		EXPECT_EQ(sim::LiveMovieArrays(), 0U) << "every array released";
		// This counter does not fall on release. It shows that copying args[0] shared the array
		// and did not create a third.
		EXPECT_EQ(sim::MovieArraysCreated(), 2U);
		EXPECT_EQ(sim::ScaleformErrors(), 0U);

		// The caller's buffer and values are gone by now, so the record must own decoded copies of
		// the arguments.
		const auto calls = sim::Invocations();
		ASSERT_EQ(calls.size(), 1U);
		EXPECT_EQ(calls[0].menu, sim::kWidgetMenu);
		EXPECT_EQ(calls[0].path, "_root.widget.PopupText");
		// Invoke was given null for its result, which the record reports here.
		EXPECT_FALSE(calls[0].hadResult);
		const std::vector<sim::Value> expected{ sim::Array({ sim::String("Changed before the call"), sim::String("Fire Bolt") }),
			sim::Array({ sim::Number(4294967295.0) }), sim::Number(0.75), sim::Boolean(true), sim::String("plain") };
		EXPECT_EQ(calls[0].args, expected) << "strings are read at the call, from the caller's text";
	}

	TEST_F(KitFeedbackTest, NotificationsHonourDropIfQueued)
	{
		RE::DebugNotification("Arrow hits NPC Head [Head]", nullptr, true);
		RE::DebugNotification("Arrow hits NPC Head [Head]", nullptr, true);   // still queued: dropped
		RE::DebugNotification("Arrow hits NPC Head [Head]", nullptr, false);  // queued again
		RE::DebugNotification("Headshot!", nullptr, true);
		// Of the four calls the second alone is dropped: its text was queued and it asked for the
		// drop. The third has the same text but does not ask, so three stay queued.
		EXPECT_EQ(sim::DroppedNotifications(), 1U);
		EXPECT_EQ(sim::QueuedNotifications().size(), 3U);
		sim::DrainNotifications();
		EXPECT_TRUE(sim::QueuedNotifications().empty());
		RE::DebugNotification("Headshot!", nullptr, true);  // shown already: queued anew
		// This list keeps drained messages too: three from before the drain and one after it. The
		// dropped call has no entry, so all[1] is the third call and not the second.
		const auto all = sim::Notifications();
		ASSERT_EQ(all.size(), 4U);
		EXPECT_EQ(all[0].text, "Arrow hits NPC Head [Head]");
		EXPECT_TRUE(all[0].dropIfQueued);
		EXPECT_FALSE(all[1].dropIfQueued);
		EXPECT_FALSE(all[0].hadSound);
		EXPECT_EQ(all[3].text, "Headshot!");
	}

	TEST_F(KitFeedbackTest, ConsoleLinesAreFormattedAndSoundsPlayOnlyForSoundForms)
	{
		auto* console = RE::ConsoleLog::GetSingleton();
		ASSERT_NE(console, nullptr);
		console->Print("Enemy hits your '%s'", "NPC Head [Head]");
		// With 700 characters in the name, a formatter with a small fixed buffer would cut the
		// line. The comparison below expects it whole.
		const std::string longName(700, 'n');
		console->Print("Tarsivel: Cannot find perk '%s' to copy condition from.", longName.c_str());
		const auto lines = sim::ConsoleLines();
		ASSERT_EQ(lines.size(), 2U);
		EXPECT_EQ(lines[0], "Enemy hits your 'NPC Head [Head]'");
		EXPECT_EQ(lines[1], "Tarsivel: Cannot find perk '" + longName + "' to copy condition from.");
		sim::SetConsolePresent(false);
		EXPECT_EQ(RE::ConsoleLog::GetSingleton(), nullptr);

		(void)sim::MakeSound("UIHitSound");
		(void)sim::MakeKeyword("NotASound");
		// The form was made as "UIHitSound" and is found in lower case. The record keeps the
		// spelling of the caller.
		RE::PlaySound("uihitsound");
		// This name belongs to an existing form of another type, the next one to no form at all.
		// Both end up in the unplayable list, in call order.
		RE::PlaySound("NotASound");
		RE::PlaySound("Missing");
		EXPECT_EQ(sim::PlayedSounds(), (std::vector<std::string>{ "uihitsound" }));
		EXPECT_EQ(sim::UnplayableSounds(), (std::vector<std::string>{ "NotASound", "Missing" }));
	}

	TEST_F(KitFeedbackTest, ThePlayerCameraHasAStateAndCanBeAbsent)
	{
		auto* camera = RE::PlayerCamera::GetSingleton();
		ASSERT_NE(camera, nullptr);
		ASSERT_NE(camera->currentState, nullptr);
		// The starting state differs from 0, so the change to 0 below is a real one. It is read
		// through the pointer fetched earlier, which means the same camera object is updated.
		EXPECT_NE(camera->currentState->id, 0U);
		sim::SetCameraState(0);
		EXPECT_EQ(camera->currentState->id, 0U);
		sim::SetPlayerCameraPresent(false);
		EXPECT_EQ(RE::PlayerCamera::GetSingleton(), nullptr);
	}

	TEST_F(KitFeedbackTest, ProjectionMapsWorldPointsToPortFractionsAndDepth)
	{
		sim::CameraPose pose;
		// The camera stands 100 units up and looks along +y, so a point's depth is simply its y:
		// 10 lies on the near plane and gives z 0, 1010 on the far plane and gives z 1.
		pose.position = { 0, 0, 100 };
		pose.nearPlane = 10;
		pose.farPlane = 1010;
		sim::SetCamera(pose);
		// The matrix is read where the running version keeps it, through a reference, so it must
		// be looked up for that version and not copied from elsewhere.
		const auto& matrix = *reinterpret_cast<const float(*)[4][4]>(
			RE::Offset::kWorldToCameraMatrix.Address(REL::Module::get().version()));
		// A port from 0 to 1 on both axes makes the results fractions of the screen, with 0.5 in
		// the middle.
		const RE::NiRect<float> port{ 0, 1, 0, 1 };

		struct Case
		{
			const char* name;
			RE::NiPoint3 point;
			bool visible;
			float x, y, z;  // NaN: only compared by direction below
		};
		const float nan = std::nanf("");
		const Case cases[] = {
			{ "straight ahead at the near plane", { 0, 10, 100 }, true, 0.5F, 0.5F, 0.0F },
			{ "straight ahead at the far plane", { 0, 1010, 100 }, true, 0.5F, 0.5F, 1.0F },
			{ "beyond the far plane", { 0, 5000, 100 }, true, 0.5F, 0.5F, nan },
			{ "to the right", { 100, 500, 100 }, true, nan, 0.5F, nan },
			{ "above", { 0, 500, 200 }, true, 0.5F, nan, nan },
			{ "behind", { 0, -100, 100 }, false, nan, nan, nan },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			// -1 lies outside the port, so an output that the call did not write can be told from
			// a computed one.
			float x = -1, y = -1, z = -1;
			EXPECT_EQ(RE::NiCamera::WorldPtToScreenPt3(matrix, port, c.point, x, y, z, 1e-5F), c.visible);
			if (!std::isnan(c.x)) {
				EXPECT_NEAR(x, c.x, 1e-4);
			}
			if (!std::isnan(c.y)) {
				EXPECT_NEAR(y, c.y, 1e-4);
			}
			if (!std::isnan(c.z)) {
				EXPECT_NEAR(z, c.z, 1e-4);
			}
			if (!c.visible) {
				EXPECT_EQ(x, -1.0F) << "left as it was";
			}
		}
		float x = 0, y = 0, z = 0;
		// A point past the far plane still counts as visible. Callers that care about the far
		// limit have to compare z with 1 themselves.
		RE::NiCamera::WorldPtToScreenPt3(matrix, port, { 0, 5000, 100 }, x, y, z, 1e-5F);
		EXPECT_GT(z, 1.0F);
		RE::NiCamera::WorldPtToScreenPt3(matrix, port, { 100, 500, 100 }, x, y, z, 1e-5F);
		EXPECT_GT(x, 0.5F);
		EXPECT_LT(x, 1.0F);
		// The point is 100 units above the camera at depth 500. Its y falls below 0.5 because
		// screen y grows downwards while world z grows upwards.
		RE::NiCamera::WorldPtToScreenPt3(matrix, port, { 0, 500, 200 }, x, y, z, 1e-5F);
		EXPECT_LT(y, 0.5F) << "up is towards the top of the port";
		EXPECT_GT(y, 0.0F);
	}
}
