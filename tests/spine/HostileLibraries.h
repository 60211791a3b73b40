#pragma once
// Library files whose tables claim more than they hold, for the loader's readers of both
// systems: each must end at once, say what is wrong when it is no library, read no record, and
// read no more of the file than it was told.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "host/Plugin.h"
#include "support/Child.h"

namespace hostile
{
	struct Library
	{
		const char* name;
		std::string bytes;
		bool readable;
		const char* error;         // a part of it, when not readable
		std::uint64_t mostRead;    // the bytes the reader may read of it
	};

	inline void ExpectEachEndsWithinItsBytes(std::span<const Library> libraries, const char* fileName)
	{
		support::TempDir dir;
		for (const auto& library : libraries) {
			SCOPED_TRACE(library.name);
			const auto path = dir.path() / fileName;
			support::WriteFile(path, library.bytes);
			const auto read = host::ReadVersionData(path);
			EXPECT_EQ(read.readable, library.readable) << read.error;
			EXPECT_FALSE(read.data);
			if (!library.readable) {
				EXPECT_NE(read.error.find(library.error), std::string::npos) << read.error;
			}
			EXPECT_LE(read.bytesRead, library.mostRead);
		}
	}
}
