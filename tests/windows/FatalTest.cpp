// The fatal report on Windows: the critical line flushed to the log, the message box with
// this program's file name as caption, and the process ended with exit code 1.
#include <gtest/gtest.h>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "SKSE/Fatal.h"
#include "Win32Fixtures.h"

namespace
{
	// The death test runs again in a child process; both must agree on the file.
	std::filesystem::path LogPath()
	{
		return std::filesystem::temp_directory_path() / "tarsivel-fatal-test.log";
	}

	TEST(FatalReportDeathTest, LogsFlushesShowsTheBoxAndExitsWithOne)
	{
		std::filesystem::remove(LogPath());
		const auto fail = [] {
			wintest::RecordMessageBoxes();
			// A logger that never flushes by itself: the line reaches the file only if the report flushes.
			auto logger = std::make_shared<spdlog::logger>("test",
				std::make_shared<spdlog::sinks::basic_file_sink_mt>(LogPath().string(), true));
			logger->set_pattern("[%l] %v");
			logger->flush_on(spdlog::level::off);
			spdlog::set_default_logger(logger);
			SKSE::stl::report_and_fail("something broke");
		};
		EXPECT_EXIT(fail(), ::testing::ExitedWithCode(1), "message box tarsivel_windows_tests.exe: .*FatalTest.cpp.\\d+.: something broke");
		// spdlog ends lines the Windows way.
		EXPECT_EQ(wintest::ReadFile(LogPath()), "[critical] something broke\r\n");
		std::filesystem::remove(LogPath());
	}

	TEST(FatalReportDeathTest, WorksBeforeAnyLogExists)
	{
		const auto fail = [] {
			wintest::RecordMessageBoxes();
			SKSE::stl::report_and_fail("too early");
		};
		EXPECT_EXIT(fail(), ::testing::ExitedWithCode(1), "message box tarsivel_windows_tests.exe: .*: too early");
	}
}
