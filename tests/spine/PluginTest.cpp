// Tarsivel.so loaded by tarsivel-sim on every runtime: the runtime gate at the query or the load,
// the log, the listener, the address data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>

#include <cstdio>
#include <stdexcept>

#include "host/Options.h"
#include "host/Plugin.h"
#include "host/Services.h"
#include "REL/AddressLibrary.h"
#include "sim/AddressData.h"
#include "sim/Game.h"
#include "sim/Runtimes.h"
#include "support/Assertions.h"
#include "support/Child.h"

namespace
{
	bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

	// The 1.5.97 loader asks the query; the newer ones read the version record and call the load.
	constexpr const char* kAccepted = "[host] query: accepted Tarsivel version 1";
	constexpr const char* kRefused = "[host] query: refused";
	constexpr const char* kRecordAccepted = "[host] version data: accepted Tarsivel version 2.1.0.0";

	bool QueryEra(const std::string& runtime)
	{
		return host::LoaderEraOf(host::ParseVersion(runtime).value()) == host::LoaderEra::kQueryAndLoad;
	}

	std::vector<std::string> EveryRuntime()
	{
		std::vector<std::string> runtimes;
		for (const auto& runtime : sim::kRuntimes)
			runtimes.push_back(runtime.Joined('.'));
		return runtimes;
	}

	// "path(line): [level] message"
	const std::regex kLogLine{ R"(^(.+)\(([0-9]+)\): \[(trace|debug|info|warning|error|critical)\] (.*)$)" };

	// Returns the fourth group of kLogLine, the text after the level. A line of another shape
	// comes back wrapped in <malformed: ...>, so the caller's comparison fails and shows the line
	// itself.
	std::string Message(const std::string& line)
	{
		std::smatch match;
		return std::regex_match(line, match, kLogLine) ? match[4].str() : "<malformed: " + line + ">";
	}

	std::vector<std::string> Messages(const support::ChildResult& result)
	{
		std::vector<std::string> messages;
		for (const auto& line : result.LogLines())
			messages.push_back(Message(line));
		return messages;
	}

	struct GateCase
	{
		// The first gate test hands these to tarsivel-sim as its command line. The forked load
		// test reads them itself: the first is the version, and a second one, whatever its text,
		// means the editor.
		std::vector<std::string> args;
		const char* refusal;  // the critical line when refused; null when accepted
	};

	// On 1.5.97 the query refuses; on newer runtimes the host calls only the load, which
	// refuses with the same lines.
	TEST(PluginQuery, TheEditorAndOldRuntimesAreRefused)
	{
		std::vector<GateCase> cases{
			{ { "--runtime", "1.6.640.0" }, nullptr },
			{ { "--runtime", "1.5.96.0" }, "Not supported on older version than 1.5.97." },
			{ { "--runtime", "1.5.80.0" }, "Not supported on older version than 1.5.97." },
			{ { "--runtime", "1.4.15.0" }, "Not supported on older version than 1.5.97." },
			// The editor test comes first, whatever the version.
			{ { "--editor" }, "Not supported on editor." },
			{ { "--editor", "--runtime", "1.5.80.0" }, "Not supported on editor." },
		};
		for (const auto& runtime : EveryRuntime()) {
			cases.push_back({ { "--runtime", runtime }, nullptr });
			cases.push_back({ { "--editor", "--runtime", runtime }, "Not supported on editor." });
		}
		for (const auto& c : cases) {
			SCOPED_TRACE(::testing::PrintToString(c.args));
			const auto result = support::RunSim(c.args);
			// A refused plug-in is tarsivel-sim's 3: the game runs without it.
			EXPECT_EQ(result.exitCode, c.refusal ? 3 : 0) << result.Describe();
			const auto runtime = c.args.back().starts_with("--") ? std::string{ "1.6.1170.0" } : c.args.back();
			const bool queryEra = QueryEra(runtime);
			if (!c.refusal) {
				EXPECT_TRUE(Contains(result.out, queryEra ? kAccepted : kRecordAccepted)) << result.Describe();
				EXPECT_TRUE(Contains(result.out, "[host] load: true")) << result.Describe();
				continue;
			}
			// A refusal leaves its version line and the reason, nothing more.
			const std::vector<std::string> expected{ "Tarsivel v2-1-0-0", c.refusal };
			EXPECT_EQ(Messages(result), expected) << result.Describe();
			EXPECT_TRUE(Contains(result.LogLines().at(1), "[critical]"));
			if (queryEra) {
				EXPECT_TRUE(Contains(result.out, kRefused)) << result.Describe();
				EXPECT_FALSE(Contains(result.out, "[host] load:"));
			} else {
				EXPECT_FALSE(Contains(result.out, "[host] query:")) << result.Describe();
				EXPECT_TRUE(Contains(result.out, "[host] load: false")) << result.Describe();
				EXPECT_TRUE(Contains(result.out, "delivered to 0 listener(s)")) << "refused before registering";
			}
		}
	}

#ifndef _WIN32  // in-process calls in a forked child
	// A host may call the load with no query before it: the load alone refuses an old runtime.
	TEST(PluginLoad, TheLoadAloneRefusesWhatTheQueryRefuses)
	{
		const GateCase cases[] = {
			{ { "1.5.80.0" }, "Not supported on older version than 1.5.97." },
			{ { "1.5.97.0", "editor" }, "Not supported on editor." },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(::testing::PrintToString(c.args));
			support::Sandbox sandbox;
			const auto version = host::ParseVersion(c.args.front());
			ASSERT_TRUE(version);
			const bool editor = c.args.size() > 1;
			const auto result = support::RunForked(sandbox, [&] {
				host::ServiceOptions services;
				services.runtime = *version;
				services.editor = editor;
				host::InitServices(services);
				const auto plugin = host::OpenPlugin(support::PluginPath(), false);
				if (!plugin.plugin)
					std::_Exit(20);
				std::_Exit(plugin.plugin->load(host::GetLoadInterface()) ? 21 : 0);
			});
			EXPECT_EQ(result.exitCode, 0) << result.Describe();
			const std::vector<std::string> expected{ "Tarsivel v2-1-0-0", c.refusal };
			EXPECT_EQ(Messages(result), expected) << result.Describe();
		}
	}
#endif

	TEST(PluginLoad, TheLogStartsAfreshAtLoadAndFirstSaysLoaded)
	{
		for (const auto& runtime : EveryRuntime()) {
			SCOPED_TRACE(runtime);
			const auto result = support::RunSim({ "--runtime", runtime });
			ASSERT_TRUE(support::ExitedCleanly(result));
			EXPECT_TRUE(Contains(result.out, "[host] load: true")) << result.Describe();
			ASSERT_TRUE(result.log.has_value()) << result.Describe();
			// A version line found here would mean that earlier lines had survived into the load's
			// log.
			EXPECT_FALSE(Contains(*result.log, "Tarsivel v2-1-0-0")) << *result.log;
			// Warnings of the host services may come first; the first other line is Install's.
			std::vector<std::string> messages;
			for (const auto& line : result.LogLines())
				if (!Contains(line, "[warning]"))
					messages.push_back(Message(line));
			ASSERT_FALSE(messages.empty());
			EXPECT_EQ(messages.front(), "Tarsivel loaded.");
		}
	}

	TEST(PluginLoad, TheShippedSettingsLoad)
	{
		const auto shipped = std::filesystem::path{ TARSIVEL_SOURCE_DIR } / "data" / "Tarsivel.ini";
		if (!std::filesystem::exists(shipped))
			GTEST_SKIP() << "no shipped settings file yet";
		support::Sandbox sandbox;
		sandbox.ini = support::ReadFile(shipped);
		const auto result = support::RunSim(sandbox);
		ASSERT_TRUE(support::ExitedCleanly(result));
		EXPECT_TRUE(Contains(result.out, "[host] load: true")) << result.Describe();
	}

	TEST(PluginLoad, ARefusedListenerIsLoggedAndLoadingGoesOn)
	{
		const auto result = support::RunSim({ "--refuse-listeners" });
		ASSERT_TRUE(support::ExitedCleanly(result));
		EXPECT_TRUE(Contains(result.out, "[host] load: true")) << result.Describe();
		const auto lines = result.LogLines();
		ASSERT_FALSE(lines.empty()) << result.Describe();
		// The query's lines are gone: the first line is the load's.
		EXPECT_TRUE(Contains(lines.front(), "[error] Failed to register messaging listener for SKSE")) << lines.front();
		// Zero listeners confirms that the host turned the registration down; the "load: true"
		// above shows that the plug-in does not take this as a reason to stop.
		EXPECT_TRUE(Contains(result.out, "delivered to 0 listener(s)"));
	}

	// Counts finished builds by their log line. Just the start and the end of the message are
	// compared, because the seconds between them differ from run to run.
	std::size_t EditorIDMapsBuilt(const support::ChildResult& result)
	{
		std::size_t count = 0;
		for (const auto& message : Messages(result))
			count += message.starts_with("Form editor ID loaded in ") && message.ends_with(" seconds");
		return count;
	}

	TEST(PluginMessages, OnlyDataLoadedBuildsTheEditorIDMapEachTime)
	{
		// The simulator sends message 8 once by itself, as the plain run shows, so --message 8
		// makes it two messages and two maps. The numbers 0, 3, 7 and 9 add messages without
		// adding a map, which leaves the count at 1.
		const auto plain = support::RunSim();
		const auto withOthers = support::RunSim({ "--message", "0", "--message", "3", "--message", "7", "--message", "9" });
		const auto twice = support::RunSim({ "--message", "8" });
		for (const auto* result : { &plain, &withOthers, &twice })
			ASSERT_TRUE(support::ExitedCleanly(*result));
		EXPECT_TRUE(Contains(plain.out, "[host] message 8 delivered to 1 listener(s)")) << plain.Describe();
		EXPECT_TRUE(Contains(withOthers.out, "[host] message 3 delivered to 1 listener(s)")) << withOthers.Describe();
		EXPECT_EQ(EditorIDMapsBuilt(plain), 1u) << plain.Describe();
		EXPECT_EQ(EditorIDMapsBuilt(withOthers), 1u) << withOthers.Describe();
		EXPECT_EQ(EditorIDMapsBuilt(twice), 2u) << twice.Describe();
	}

	// A game build with other bytes at one hook site: the plug-in refuses to patch, says so,
	// and its listener still hears the data-loaded message.
	TEST(PluginLoad, OtherBytesAtAnyHookSiteRefuseTheLoadButKeepTheListener)
	{
		for (const auto& runtime : EveryRuntime()) {
			for (const char* site : { "damage", "impact-data", "projectile-impact", "hit-data" }) {
				SCOPED_TRACE(runtime + " " + site);
				const auto result = support::RunSim({ "--runtime", runtime, "--other-site", site });
				// The game ran on without the plug-in's patches: tarsivel-sim says it was refused.
				EXPECT_EQ(result.exitCode, 3) << result.Describe();
				EXPECT_TRUE(Contains(result.err, "the plug-in refused to run: its load answered false")) << result.Describe();
				EXPECT_TRUE(Contains(result.out, "[host] load: false")) << result.Describe();
				const auto messages = Messages(result);
				EXPECT_NE(std::find(messages.begin(), messages.end(), "Opcode at injection site not matched. Aborting..."),
					messages.end())
					<< result.Describe();
				EXPECT_EQ(std::count(messages.begin(), messages.end(), "Tarsivel loaded."), 0) << result.Describe();
				EXPECT_TRUE(Contains(result.out, "[host] message 8 delivered to 1 listener(s)")) << result.Describe();
				EXPECT_EQ(EditorIDMapsBuilt(result), 1u) << result.Describe();
			}
		}
	}

	struct AddressDataCase
	{
		const char* name;
		const char* runtime;
		std::vector<std::string> args;
		std::optional<std::string> file;  // written and passed with --address-data
		std::string message;              // the start of the fatal message
	};

	// The game's own address library of `runtime`, with the offset of `id` moved to `offset`.
	// The game's own address library with `id` at `offset`, or without `id` when there is none.
	std::string GameLibraryWith(const REL::GameVersion& runtime, std::uint64_t id, std::optional<std::uint64_t> offset)
	{
		support::Sandbox sandbox;
		const auto dir = sandbox.root.path() / "game";
		const auto ran = support::RunSim(sandbox, { "--runtime", runtime.Joined('.'), "--game-dir", dir.string() });
		if (ran.exitCode != 0)
			throw std::runtime_error("the game did not run: " + ran.Describe());
		const auto bytes = support::ReadFile(dir / "Data/SKSE/Plugins" / sim::AddressFileName(runtime));
		const auto parsed = REL::ParseAddressLibrary({ reinterpret_cast<const std::byte*>(bytes.data()), bytes.size() });
		if (!parsed.library)
			throw std::runtime_error("the game's library does not read: " + parsed.reason);
		std::vector<sim::AddressEntry> entries;
		for (const auto& entry : parsed.library->Entries())
			if (entry.id != id || offset)
				entries.push_back({ entry.id, entry.id == id ? *offset : entry.offset });
		return sim::AddressBytes({ sim::FileVersion(runtime) }, entries);
	}

	TEST(PluginLoad, BadAddressDataEndsTheGame)
	{
		const std::vector<sim::AddressEntry> unused{ { 1, 0x10 } };
		auto format3 = sim::DeltaAddressBytes(2, { { 1, 6, 1170, 0 } }, unused);
		format3[0] = '\x03';
		const AddressDataCase cases[] = {
			{ "missing on 1.5.97", "1.5.97.0", { "--no-address-data" }, std::nullopt,
				"Failed to locate an appropriate address library with the path: Data/SKSE/Plugins/version-1-5-97-0.bin" },
			{ "another format number", "1.6.1170.0", {}, format3,
				"Unsupported address library format: 3 in Data/SKSE/Plugins/versionlib-1-6-1170-0.bin" },
			// The damage site's function 1 GB past the image: reading its bytes would end the game by
			// a signal.
			{ "an offset past the image", "1.6.1170.0", {}, GameLibraryWith({ 1, 6, 1170, 0 }, 44014, 0x4000'0000),
				"The address library's offset for id 44014 (0x40000000) lies outside the game module" },
			// Ids the plug-in first needs in play (the skill experience, the HUD notification): the
			// load ends all the same, before any arrow could need them.
			{ "an id needed only in play past the image", "1.6.1170.0", {}, GameLibraryWith({ 1, 6, 1170, 0 }, 40488, 0x4000'0000),
				"The address library's offset for id 40488 (0x40000000) lies outside the game module" },
			{ "an id needed only in play missing", "1.5.97.0", {}, GameLibraryWith({ 1, 5, 97, 0 }, 52050, std::nullopt),
				"Failed to find the id within the address library: 52050" },
			{ "another version", "1.7.99.0", {}, sim::DenseAddressBytes({ { 1, 7, 104, 0 } }, unused),
				"Address library version mismatch: Data/SKSE/Plugins/versionlib-1-7-99-0.bin" },
			{ "not an address library", "1.6.1170.0", {}, std::string(16, 'x'), "Unsupported address library format: " },
			// One entry no game location uses: the first look-up fails.
			{ "without the entries", "1.5.97.0", {}, sim::DeltaAddressBytes(1, { { 1, 5, 97, 0 } }, unused),
				"Failed to find the id within the address library: " },
			{ "without the entries, dense", "1.7.104.0", {}, sim::DenseAddressBytes({ { 1, 7, 104, 0 } }, unused),
				"Failed to find the id within the address library: " },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			support::Sandbox sandbox;
			auto args = c.args;
			args.insert(args.end(), { "--runtime", c.runtime });
			if (c.file) {
				const auto file = sandbox.root.path() / "address.bin";
				support::WriteFile(file, *c.file);
				args.insert(args.end(), { "--address-data", file.string() });
			}
			const auto result = support::RunSim(sandbox, args);
			// The game's fatal report ends it with 1; not an INI error, so tarsivel-sim says 3.
			ASSERT_EQ(result.exitCode, 3) << result.Describe();
			EXPECT_TRUE(Contains(result.err, "the game could not start")) << result.Describe();
			ASSERT_EQ(result.boxes.size(), 1u) << result.Describe();
			EXPECT_EQ(result.boxes[0].caption, support::kPluginFile);
			const auto& text = result.boxes[0].text;
			EXPECT_TRUE(text.starts_with("REL/IDDatabase.cpp(")) << text;
			EXPECT_TRUE(Contains(text, "): " + c.message)) << text;
			const auto lines = result.LogLines();
			ASSERT_FALSE(lines.empty()) << result.Describe();
			EXPECT_TRUE(Contains(lines.back(), "[critical] " + c.message)) << lines.back();
			// The log line names the file by its path in the project, wherever it was built.
			EXPECT_TRUE(lines.back().starts_with("platform/src/REL/IDDatabase.cpp(")) << lines.back();
		}
	}

#ifndef _WIN32  // in-process calls in a forked child
	// The host reports one runtime and the game module is another: the load refuses before it
	// reads anything, whatever the fourth part (the store's type) says.
	TEST(PluginLoad, AHostAndAModuleOfDifferentRuntimesRefuseToLoad)
	{
		struct Case
		{
			REL::GameVersion host;
			REL::GameVersion module;
			const char* line;
		};
		const Case cases[] = {
			{ { 1, 6, 1179, 1 }, { 1, 6, 1170, 0 },
				"The script extender reports runtime 1.6.1179.1, but the game's executable is 1.6.1170.0. Aborting..." },
			{ { 1, 7, 99, 0 }, { 1, 6, 1170, 0 },
				"The script extender reports runtime 1.7.99.0, but the game's executable is 1.6.1170.0. Aborting..." },
			{ { 1, 6, 1170, 0 }, { 1, 5, 97, 0 },
				"The script extender reports runtime 1.6.1170.0, but the game's executable is 1.5.97.0. Aborting..." },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.line);
			support::Sandbox sandbox;
			const auto result = support::RunForked(sandbox, [&] {
				sim::GameOptions options;
				options.version = c.module;
				options.moduleName = "SkyrimSE.exe";
				auto& game = sim::Game::Boot(options);
				game.WriteStoreFiles(".");
				game.WriteAddressData(".");
				host::ServiceOptions services;
				services.runtime = c.host;
				services.moduleBase = game.ModuleBase();
				services.moduleSize = game.ModuleSize();
				host::InitServices(services);
				const auto plugin = host::OpenPlugin(support::PluginPath(), false);
				if (!plugin.plugin)
					std::_Exit(20);
				if (plugin.plugin->load(host::GetLoadInterface()))
					std::_Exit(21);
			});
			EXPECT_EQ(result.exitCode, 0) << result.Describe();
			EXPECT_EQ(Messages(result), (std::vector<std::string>{ c.line })) << result.Describe();
		}
	}

	TEST(PluginQuery, TheQueryFillsTheWholeInformationRecord)
	{
		support::Sandbox sandbox;
		const auto result = support::RunForked(sandbox, [] {
			host::ServiceOptions services;
			services.runtime = { 1, 5, 97, 0 };
			host::InitServices(services);
			const auto plugin = host::OpenPlugin(support::PluginPath(), true);
			if (!plugin.plugin)
				std::_Exit(20);
			SKSE::PluginInfo info{ 0, 0, nullptr, 0, 0 };
			if (!plugin.plugin->query(host::GetQueryInterface(), &info))
				std::_Exit(21);
			std::printf("%u %s %u\n", info.infoVersion, info.name, info.version);
		});
		EXPECT_EQ(result.exitCode, 0) << result.Describe();
		EXPECT_EQ(result.out, "1 Tarsivel 1\n");
	}

	// The host's messaging record, as a test plays it: the listener registers, and then the
	// registration throws, so the load ends in its exception handler half set up.
	namespace throwing
	{
		SKSE::MessagingInterface::EventCallback listener = nullptr;

		// Stores the callback before throwing; in the other order the test would have no listener
		// to call and would end with exit code 22.
		bool RegisterThenThrow(SKSE::PluginHandle, const char*, SKSE::MessagingInterface::EventCallback callback)
		{
			listener = callback;
			throw std::runtime_error("the host failed");
		}

		// The registration slot is real and the two members after it are null, so the plug-in must
		// not use those during the load.
		SKSE::MessagingInterface messaging{ SKSE::MessagingInterface::kVersion, 0, &RegisterThenThrow, nullptr, nullptr };

		void* QueryInterface(SKSE::InterfaceID id)
		{
			return id == SKSE::InterfaceID::kMessaging ? &messaging : nullptr;
		}

		SKSE::PluginHandle Handle() { return 1; }
	}

	TEST(PluginMessages, AfterAFailedLoadDataLoadedDoesNothing)
	{
		support::Sandbox sandbox;
		const auto result = support::RunForked(sandbox, [] {
			const auto plugin = host::OpenPlugin(support::PluginPath(), false);
			if (!plugin.plugin)
				std::_Exit(20);
			// The packed version 1.6.1170.0 has to pass the runtime gate, or the load would stop
			// before it reached the throwing registration and leave the listener null.
			const SKSE::SKSEInterface skse{ 0, REL::GameVersion{ 1, 6, 1170, 0 }.Pack(), 0, 0, &throwing::QueryInterface,
				&throwing::Handle, nullptr, nullptr };
			// The exception must not cross into the host: the load has to catch it and return
			// false. A result of true gives exit code 21.
			if (plugin.plugin->load(&skse))
				std::_Exit(21);
			if (!throwing::listener)
				std::_Exit(22);
			// No game is booted: building the editor-ID map here would end in a fatal report.
			SKSE::MessagingInterface::Message message{ "SKSE", SKSE::MessagingInterface::kDataLoaded, 0, nullptr };
			// Sent twice, so that neither the first message nor a repeat starts the build.
			throwing::listener(&message);
			throwing::listener(&message);
		});
		EXPECT_EQ(result.exitCode, 0) << result.Describe();
		EXPECT_TRUE(result.boxes.empty()) << result.Describe();
		// The handler's line is the exception's text behind the name of the entry point. It must
		// be the sole line, so neither message may log anything either.
		EXPECT_EQ(Messages(result), (std::vector<std::string>{ "SKSEPlugin_Load: the host failed" })) << result.Describe();
	}
#endif

	TEST(PluginLog, EveryLineIsPathLineLevelMessageAndNeverDebug)
	{
		std::vector<std::vector<std::string>> runs{ {}, { "--runtime", "1.5.97.0" }, { "--runtime", "1.5.96.0" },
			{ "--editor" }, { "--refuse-listeners" }, { "--message", "8" } };
		for (const auto& runtime : EveryRuntime())
			runs.push_back({ "--runtime", runtime, "--editor" });
		std::size_t lines = 0;
		for (const auto& args : runs) {
			SCOPED_TRACE(::testing::PrintToString(args));
			const auto result = support::RunSim(args);
			// Loaded (0), or refused (3), but never ended by a fatal report.
			ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 3) << result.Describe();
			for (const auto& line : result.LogLines()) {
				++lines;
				std::smatch match;
				ASSERT_TRUE(std::regex_match(line, match, kLogLine)) << line;
				EXPECT_TRUE(match[1].str().ends_with(".cpp") || match[1].str().ends_with(".h")) << line;
				// A path in the project, not the build machine's.
				EXPECT_FALSE(std::filesystem::path{ match[1].str() }.is_absolute()) << line;
				EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path{ TARSIVEL_SOURCE_DIR } / match[1].str()))
					<< line;
				EXPECT_NE(match[3].str(), "debug") << line;
				EXPECT_NE(match[3].str(), "trace") << line;
			}
		}
		EXPECT_GT(lines, 0u);  // the refusals above always write lines
	}

	// Without steam_api64.dll beside the game's executable the game is GOG's, whose log folder
	// differs by its name.
	TEST(PluginLog, TheLogGoesToTheStoresFolder)
	{
		const struct
		{
			const char* runtime;
			const char* folder;
			const char* other;
		} cases[] = {
			{ "1.6.1170.0", "Skyrim Special Edition", "Skyrim Special Edition GOG" },
			{ "1.6.1179.1", "Skyrim Special Edition GOG", "Skyrim Special Edition" },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.runtime);
			support::Sandbox sandbox;
			const auto result = support::RunSim(sandbox, { "--runtime", c.runtime });
			ASSERT_TRUE(support::ExitedCleanly(result)) << result.Describe();
			const auto folder = sandbox.Documents() / "My Games";
			EXPECT_TRUE(std::filesystem::is_regular_file(folder / c.folder / "SKSE" / "Tarsivel.log")) << result.Describe();
			EXPECT_FALSE(std::filesystem::exists(folder / c.other)) << result.Describe();
		}
	}

	TEST(PluginLog, WithoutDocumentsTheGameEndsWithAFatalReportAndNoLog)
	{
		support::Sandbox sandbox;
		sandbox.withDocuments = false;
		const auto result = support::RunSim(sandbox);
		EXPECT_TRUE(support::IsFatalReport(result, "main.cpp", "Failed to find standard logging directory", 3));
		ASSERT_EQ(result.boxes.size(), 1u);
		EXPECT_EQ(result.boxes[0].caption, support::kPluginFile);
		EXPECT_FALSE(result.log.has_value());
		EXPECT_FALSE(std::filesystem::exists(sandbox.Documents()));
		EXPECT_TRUE(Contains(result.out, "failed to get known folder path")) << result.Describe();
		EXPECT_FALSE(Contains(result.out, "[host] query:"));
	}
}
