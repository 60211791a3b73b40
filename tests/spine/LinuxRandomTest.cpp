// The generator the Windows game hands the plug-in for std::rand: on Linux it must roll what
// the C library rolls, seed for seed, or the two games' percent rolls part.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "host/LinuxRandom.h"

namespace
{
	TEST(LinuxRandom, RollsWhatTheCLibraryRollsForEachSeed)
	{
		// 0 is taken as 1; seeds of 2^31 and up are negative to the C library's seeding.
		const std::uint32_t seeds[] = { 1, 0, 2, 12345, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu };
		for (const auto seed : seeds) {
			SCOPED_TRACE(seed);
			std::srand(seed);
			host::LinuxRandom random{ seed };
			for (int i = 0; i < 2000; ++i)
				ASSERT_EQ(random.Next(), std::rand()) << "roll " << i;
		}
		EXPECT_EQ(host::LinuxRandom::kMax, RAND_MAX);
	}

	TEST(LinuxRandom, ReseedingStartsTheSequenceAgain)
	{
		host::LinuxRandom random{ 7 };
		const int first = random.Next();
		(void)random.Next();
		random.Seed(7);
		EXPECT_EQ(random.Next(), first);
		host::LinuxRandom unseeded;
		std::srand(1);
		EXPECT_EQ(unseeded.Next(), std::rand());  // an unseeded C library is seeded with 1
	}
}
