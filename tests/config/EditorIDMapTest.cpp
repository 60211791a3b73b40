// The editor-ID map's container: first entry wins, absent IDs give the empty
// text, growth keeps every entry, and long texts survive their length prefix.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "EditorIDMap.h"

namespace
{
	TEST(EditorIDMap, FirstTextForAFormStays)
	{
		Tarsivel::EditorIDMap map;
		EXPECT_TRUE(map.Find(0x14).empty());
		EXPECT_TRUE(map.Insert(0x14, "Player"));
		EXPECT_FALSE(map.Insert(0x14, "PlayerRef"));
		EXPECT_EQ(map.Find(0x14), "Player");
		EXPECT_EQ(map.size(), 1u);
		EXPECT_TRUE(map.Insert(0, ""));  // form ID 0 and the empty text are ordinary entries
		EXPECT_TRUE(map.Contains(0));
		EXPECT_EQ(map.Find(0), "");
		EXPECT_EQ(map.size(), 2u);
	}

	TEST(EditorIDMap, AbsentFormsGiveTheEmptyTextAndChangeNothing)
	{
		Tarsivel::EditorIDMap map;
		map.Insert(0x800, "NordRace");
		const auto before = map.MemoryBytes();
		for (std::uint32_t id : { 0x801u, 0u, 0xFFFFFFFFu, 0x800u + 0x1000u })
			EXPECT_TRUE(map.Find(id).empty()) << id;
		EXPECT_FALSE(map.Contains(0x801));
		EXPECT_EQ(map.size(), 1u);
		EXPECT_EQ(map.MemoryBytes(), before);
	}

	TEST(EditorIDMap, GrowsAndKeepsEveryEntryLikeAStandardMap)
	{
		Tarsivel::EditorIDMap map;
		std::unordered_map<std::uint32_t, std::string> reference;
		// Near-sequential IDs as the game gives them, plus a high plug-in index, plus collisions by stride.
		for (std::uint32_t i = 0; i < 50000; ++i) {
			const std::uint32_t id = (i % 3 == 0) ? 0x800 + i : (i % 3 == 1) ? 0x05000000 + i * 7 : i << 12;
			const auto text = "Form" + std::to_string(i) + std::string(i % 40, 'x');
			EXPECT_EQ(map.Insert(id, text), reference.emplace(id, text).second);
		}
		EXPECT_EQ(map.size(), reference.size());
		for (const auto& [id, text] : reference)
			ASSERT_EQ(map.Find(id), text) << id;
	}

	TEST(EditorIDMap, LongTextsKeepTheirLength)
	{
		Tarsivel::EditorIDMap map;
		const std::string lengths[] = { std::string(30, 'y'), std::string(31, 'z'), std::string(127, 'a'), std::string(128, 'b'), std::string(16384, 'c'),
			std::string(300000, 'd') };
		for (std::uint32_t i = 0; i < std::size(lengths); ++i)
			map.Insert(i + 1, lengths[i]);
		for (std::uint32_t i = 0; i < std::size(lengths); ++i)
			EXPECT_EQ(map.Find(i + 1), lengths[i]) << lengths[i].size();
	}

	TEST(EditorIDMap, ReserveAvoidsRehashingAndClearEmpties)
	{
		Tarsivel::EditorIDMap map;
		map.Reserve(1000, 20000);
		const auto reserved = map.MemoryBytes();
		for (std::uint32_t i = 0; i < 1000; ++i)
			map.Insert(i, "EditorID_0123456789");
		EXPECT_EQ(map.MemoryBytes(), reserved);
		map.Clear();
		EXPECT_TRUE(map.empty());
		EXPECT_TRUE(map.Find(5).empty());
		EXPECT_TRUE(map.Insert(5, "Again"));
		EXPECT_EQ(map.Find(5), "Again");
	}
}
