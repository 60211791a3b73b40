// Tarsivel.dll loaded as the host loads it: LoadLibraryW and GetProcAddress, then the query,
// whose log goes to the Documents folder the DLL is told through its import slot.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#	define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <sstream>

#include "REL/Version.h"
#include "SKSE/Interfaces.h"
#include "Win32Fixtures.h"
#include "support/Child.h"

namespace
{
	// Loaded at the first call and kept loaded, so the tests share one copy of the DLL within a
	// process. A failed load is remembered as null.
	HMODULE Plugin()
	{
		// Beside this program (both are built into bin/).
		static const HMODULE plugin = ::LoadLibraryW(L"Tarsivel.dll");
		return plugin;
	}

	SKSE::QueryFunction Query()
	{
		// The step through void* avoids the compiler's warning about casting between unlike
		// function types. The result is null when the export is missing.
		return reinterpret_cast<SKSE::QueryFunction>(reinterpret_cast<void*>(::GetProcAddress(Plugin(), "SKSEPlugin_Query")));
	}

	std::filesystem::path LogFile(const std::filesystem::path& documents)
	{
		return documents / "My Games" / "Skyrim Special Edition" / "SKSE" / "Tarsivel.log";
	}

	// Compares only the end of each line, so whatever the log's pattern puts in front, such as a
	// time, does not matter.
	bool HasLine(const std::string& log, const std::string& ending)
	{
		std::istringstream lines{ log };
		for (std::string line; std::getline(lines, line);) {
			// ReadFile reads in binary, so the carriage return is still there after getline and
			// would defeat ends_with.
			if (line.ends_with('\r'))  // spdlog ends lines the Windows way
				line.pop_back();
			if (line.ends_with(ending))
				return true;
		}
		return false;
	}

	TEST(PluginDll, ExportsTheEntryPoints)
	{
		ASSERT_NE(Plugin(), nullptr) << "LoadLibraryW failed: " << ::GetLastError();
		for (const char* name : { "SKSEPlugin_Query", "SKSEPlugin_Load" })
			EXPECT_NE(::GetProcAddress(Plugin(), name), nullptr) << name;
		// A function internal to the DLL must not show up among its exports.
		EXPECT_EQ(::GetProcAddress(Plugin(), "InitializeLog"), nullptr);
	}

	struct QueryCase
	{
		const char* name;
		REL::GameVersion runtime;
		bool accepted;
		const char* line;  // the log line's end
	};

	TEST(PluginDll, QueryLogsInDocumentsAndJudgesTheRuntime)
	{
		const QueryCase cases[] = {
			{ "1.6.1170", { 1, 6, 1170, 0 }, true, "[info] Tarsivel v2-1-0-0" },
			{ "1.5.97", { 1, 5, 97, 0 }, true, "[info] Tarsivel v2-1-0-0" },
			{ "1.5.80", { 1, 5, 80, 0 }, false, "[critical] Not supported on older version than 1.5.97." },
		};
		const support::TempDir documents;
		ASSERT_NE(Query(), nullptr);
		wintest::TellDocuments(Plugin(), documents.path());
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			SKSE::QueryInterface skse{};
			skse.runtimeVersion = c.runtime.Pack();
			SKSE::PluginInfo info{};
			EXPECT_EQ(Query()(&skse, &info), c.accepted);
			if (c.accepted) {
				EXPECT_STREQ(info.name, "Tarsivel");
			}
			const auto log = wintest::ReadFile(LogFile(documents.path()));
			EXPECT_TRUE(HasLine(log, c.line)) << log;
		}
	}

	TEST(PluginDllDeathTest, WithoutDocumentsTheQueryIsAFatalReport)
	{
		const support::TempDir root;
		ASSERT_NE(Plugin(), nullptr);
		wintest::TellDocuments(Plugin(), root.path() / "missing");
		const auto query = [] {
			wintest::RecordMessageBoxes();
			SKSE::QueryInterface skse{};
			skse.runtimeVersion = REL::GameVersion{ 1, 6, 1170, 0 }.Pack();
			SKSE::PluginInfo info{};
			(void)Query()(&skse, &info);
		};
		EXPECT_EXIT(query(), ::testing::ExitedWithCode(1), "message box Tarsivel.dll: main.cpp.\\d+.: Failed to find standard logging directory");
	}
}
