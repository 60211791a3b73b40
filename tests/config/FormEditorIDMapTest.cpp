// The editor-ID map built from the game's table, the timing line in the log, and
// the look-up of forms by editor ID.
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <regex>
#include <sstream>

#include "FormEditorIDMap.h"
#include "sim/Game.h"
#include "sim/World.h"
#include "support/GameTest.h"

namespace
{
	class FormEditorIDs : public support::GameTest
	{
	protected:
		void SetUp() override
		{
			GameTest::SetUp();
			Tarsivel::FormEditorIDMap.Clear();
			auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(_log);
			_logger = std::make_shared<spdlog::logger>("config test", sink);
			_logger->set_pattern("%s:%!: [%l] %v");
			_previous = spdlog::default_logger();
			spdlog::set_default_logger(_logger);
		}
		void TearDown() override
		{
			spdlog::set_default_logger(_previous);
			Tarsivel::FormEditorIDMap.Clear();
			GameTest::TearDown();
		}

		std::ostringstream _log;
		std::shared_ptr<spdlog::logger> _logger;
		std::shared_ptr<spdlog::logger> _previous;
	};

	TEST_F(FormEditorIDs, InitCopiesTheTableAndLogsItsTime)
	{
		auto* nord = sim::MakeRace("NordRace");
		auto* bandit = sim::MakeNpc({ .editorID = "BanditMissile", .race = nord });
		auto* keyword = sim::MakeKeyword("ActorTypeNPC");
		Tarsivel::InitFormEditorIDMap();

		EXPECT_EQ(Tarsivel::EditorIDOf(nord->GetFormID()), "NordRace");
		EXPECT_EQ(Tarsivel::EditorIDOf(bandit->GetFormID()), "BanditMissile");
		EXPECT_EQ(Tarsivel::EditorIDOf(keyword->GetFormID()), "ActorTypeNPC");
		const auto size = Tarsivel::FormEditorIDMap.size();
		EXPECT_TRUE(Tarsivel::EditorIDOf(0x00FFFFFE).empty());
		EXPECT_EQ(Tarsivel::FormEditorIDMap.size(), size);

		EXPECT_TRUE(std::regex_search(_log.str(),
			std::regex("FormEditorIDMap\\.cpp:.*InitFormEditorIDMap.*: \\[info\\] Form editor ID loaded in [0-9]+\\.[0-9]{2} seconds\n")))
			<< _log.str();
	}

	TEST_F(FormEditorIDs, FirstSlotForAFormWinsAndASecondRunOnlyAdds)
	{
		auto* spell = sim::MakeMagicItem({ .editorID = "FirstName" });
		Game().AddEditorID(spell->AsForm(), "SecondName");
		Tarsivel::InitFormEditorIDMap();
		// Which slot is first is the table's affair: it is the one its walk meets first.
		std::string first;
		Game().EditorIDTable()->ForEach([&](const RE::BSFixedString& id, RE::TESForm* form) {
			if (form == spell->AsForm() && first.empty())
				first = id.view();
		});
		EXPECT_EQ(Tarsivel::EditorIDOf(spell->GetFormID()), first);

		auto* later = sim::MakeKeyword("AddedLater");
		Game().AddEditorID(spell->AsForm(), "ThirdName");
		Tarsivel::InitFormEditorIDMap();
		EXPECT_EQ(Tarsivel::EditorIDOf(later->GetFormID()), "AddedLater");
		EXPECT_EQ(Tarsivel::EditorIDOf(spell->GetFormID()), first);
	}

	TEST_F(FormEditorIDs, NoTableLeavesTheMapEmptyButStillLogs)
	{
		auto* race = sim::MakeRace("NordRace");
		Game().RemoveEditorIDTable();
		// The first address look-up reads the address data; only the map's own time is measured
		// (under the sanitizers the reading alone takes longer than the 5 ms the line shows).
		(void)RE::TESForm::GetAllFormsByEditorID();
		Tarsivel::InitFormEditorIDMap();
		EXPECT_TRUE(Tarsivel::FormEditorIDMap.empty());
		EXPECT_TRUE(Tarsivel::EditorIDOf(race->GetFormID()).empty());
		EXPECT_NE(_log.str().find("Form editor ID loaded in 0.00 seconds"), std::string::npos) << _log.str();
		EXPECT_EQ(Tarsivel::LookupFormByEditorID("NordRace"), nullptr);
	}

	TEST_F(FormEditorIDs, LookupByEditorID)
	{
		auto* impact = sim::MakeImpact("BloodImpact");
		auto* perk = sim::MakePerk({ .editorID = "Deadeye" });
		EXPECT_EQ(Tarsivel::LookupFormByEditorID("BloodImpact"), impact->AsForm());
		// A form of another type is still found; callers test the type.
		EXPECT_EQ(Tarsivel::LookupFormByEditorID("Deadeye"), &perk->form);
		EXPECT_EQ(Tarsivel::LookupFormByEditorID("deadeye"), &perk->form);  // the game's strings ignore case
		EXPECT_EQ(Tarsivel::LookupFormByEditorID("Missing"), nullptr);
		EXPECT_EQ(Tarsivel::LookupFormByEditorID(""), nullptr);
		// The look-up keeps no reference to the game's shared string.
		auto& g = Game();
		const char* pooled = g.Intern("Deadeye");
		const auto refs = g.StringRefs(pooled);
		(void)Tarsivel::LookupFormByEditorID("Deadeye");
		(void)Tarsivel::LookupFormByEditorID("DEADEYE");
		EXPECT_EQ(g.StringRefs(pooled), refs);
		g.ReleaseString(pooled);
		EXPECT_EQ(g.StringPoolErrors(), 0u);
	}
}
