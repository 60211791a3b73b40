// The fatal report: log line, message box text and caption, exit code 1.
#include <gtest/gtest.h>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <fmt/format.h>

#include "SKSE/Fatal.h"
#include "support/Assertions.h"

namespace
{
	struct PathCase
	{
		const char* path;
		const char* expected;
	};

	// The last marker folder wins: in /home/src/tarsivel/include/REL/Relocation.h the cut falls
	// after include, not after the earlier src. Only whole folder names count, so srcs and
	// include2 leave the path as it was, and both kinds of separator are understood.
	TEST(ShortSourcePath, CutsAfterTheLastIncludeOrSrcFolder)
	{
		const PathCase cases[] = {
			{ "/work/main/src/main.cpp", "main.cpp" },
			{ "/work/main/platform/src/SKSE/Trampoline.cpp", "SKSE/Trampoline.cpp" },
			{ "/work/main/platform/include/SKSE/Log.h", "SKSE/Log.h" },
			{ "/home/src/tarsivel/include/REL/Relocation.h", "REL/Relocation.h" },
			{ "C:\\dev\\tarsivel\\src\\main.cpp", "main.cpp" },
			{ "src/main.cpp", "main.cpp" },
			{ "/work/sources/srcs/include2/main.cpp", "/work/sources/srcs/include2/main.cpp" },
			{ "main.cpp", "main.cpp" },
		};
		for (const auto& c : cases)
			EXPECT_EQ(SKSE::stl::ShortSourcePath(c.path), c.expected) << c.path;
	}

	TEST(FatalReport, LogsFlushesShowsTheBoxAndExitsWithOne)
	{
		support::Sandbox sandbox;
		// The child inherits this location; the report must print its line.
		const auto here = std::source_location::current();
		// The report ends its process, so it runs in a forked child, and the test judges what the
		// child left behind: its boxes and its log file.
		const auto result = support::RunForked(sandbox, [&] {
			// A logger that never flushes by itself: the line reaches the file only if the report flushes.
			auto logger = std::make_shared<spdlog::logger>("test",
				std::make_shared<spdlog::sinks::basic_file_sink_mt>(sandbox.LogFile().string(), true));
			// With only level and message in the pattern, and no time, the log can be compared as
			// a whole below.
			logger->set_pattern("[%l] %v");
			logger->flush_on(spdlog::level::off);
			spdlog::set_default_logger(logger);
			SKSE::stl::report_and_fail("something broke", here);
		});

		EXPECT_TRUE(support::IsFatalReport(result, __FILE__, "something broke"));
		ASSERT_EQ(result.boxes.size(), 1u);
		// The line is the one where here was taken, not the one of the report_and_fail call inside
		// the child.
		EXPECT_EQ(result.boxes[0].text, fmt::format("{}({}): something broke", __FILE__, here.line()));
		EXPECT_EQ(result.boxes[0].caption, "tarsivel_spine_tests");
		ASSERT_TRUE(result.log.has_value());
		EXPECT_EQ(*result.log, "[critical] something broke\n");
	}

	TEST(FatalReport, WorksBeforeAnyLogExists)
	{
		// No location is passed, yet the report must still name this file, and no logger is set up
		// by the test first.
		const auto result = support::RunForked([] { SKSE::stl::report_and_fail("too early"); });
		EXPECT_TRUE(support::IsFatalReport(result, __FILE__, "too early"));
	}
}
