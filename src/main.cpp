// The plug-in's entry points: the host's query and load, the version record, the log, and the
// host's messages. Nothing thrown may cross back into the host, so each entry point catches
// everything.
//
// Hosts of runtime 1.5.97 call the query and then the load; newer hosts read the version record
// from the library file and call only the load. So the load applies the query's refusals itself.

#include <exception>
#include <memory>

#include <fmt/format.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "SKSE/SKSE.h"
#include "DebugTrace.h"
#include "FloatingText.h"
#include "FormEditorIDMap.h"
#include "Hooks.h"
#include "PerkConditions.h"
#include "RE/Offsets.h"
#include "RuleIndex.h"
#include "Settings.h"
#include "Tarsivel.h"

namespace
{
	constexpr const char* kPluginName = "Tarsivel";
	constexpr std::uint32_t kPluginInfoVersion = 1;
	constexpr REL::GameVersion kPluginVersion{ 2, 1, 0, 0 };

	// Set once the load has run to its end (whatever Install answered); a load that ended in an
	// exception leaves the plug-in half set up, and the data-loaded message must not build on it.
	bool LoadFinished = false;

	// The host's reason to refuse, as the critical line says it; null when the host is accepted.
	// The editor test comes first, whatever the version.
	const char* Refusal(const SKSE::SKSEInterface& skse) noexcept
	{
		if (skse.IsEditor())
			return "Not supported on editor.";
		if (!REL::IsSupported(skse.RuntimeVersion()))
			return "Not supported on older version than 1.5.97.";
		return nullptr;
	}

	void LogVersion()
	{
		SKSE::log::info("{} v{}", kPluginName, kPluginVersion.Joined('-'));
	}

	// Layouts are chosen at run time and locations come from the address library of every
	// runtime, so the plug-in claims every kind of independence a host asks about.
	constexpr SKSE::PluginVersionData MakeVersionData() noexcept
	{
		SKSE::PluginVersionData data{};
		data.dataVersion = SKSE::PluginVersionData::kVersion;
		data.pluginVersion = kPluginVersion.Pack();
		SKSE::CopyField(data.pluginName, kPluginName);
		data.versionIndependence = SKSE::PluginVersionData::kAddressLibraryPostAE | SKSE::PluginVersionData::kStructsPost629;
		data.versionIndependenceEx = SKSE::PluginVersionData::kAddressLibraryV5;
		return data;
	}

	void InitializeLog()
	{
		auto path = SKSE::log::log_directory();
		if (!path)
			SKSE::stl::report_and_fail("Failed to find standard logging directory");
		*path /= fmt::format("{}.log", kPluginName);

		// Truncating: the load's set-up empties what the query wrote.
		auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path->string(), true);
		auto log = std::make_shared<spdlog::logger>("global log", std::move(sink));
		log->set_level(spdlog::level::info);
		log->flush_on(spdlog::level::info);
		spdlog::set_default_logger(std::move(log));
		spdlog::set_pattern("%g(%#): [%^%l%$] %v", spdlog::pattern_time_type::local);
	}

	// Last words when something throws out of our code; the host must never see the exception.
	void ReportException(const char* where) noexcept
	{
		try {
			try {
				throw;
			} catch (const std::exception& e) {
				SKSE::log::critical("{}: {}", where, e.what());
			} catch (...) {
				SKSE::log::critical("{}: unknown exception", where);
			}
		} catch (...) {
			// Logging itself failed; there is nobody left to tell.
		}
	}

	void HandleSKSEMessage(SKSE::MessagingInterface::Message* message) noexcept
	{
		try {
			if (!message || message->type != SKSE::MessagingInterface::kDataLoaded || !LoadFinished)
				return;
			// The perk conditions and the rules' forms are looked up once the map is built.
			Tarsivel::InitFormEditorIDMap();
			Tarsivel::ResolvePerkConditions();
			Tarsivel::PrepareRules();
		} catch (...) {
			ReportException("HandleSKSEMessage");
		}
	}
}

SKSE_PLUGIN_EXPORT bool SKSEPlugin_Query(const SKSE::QueryInterface* skse, SKSE::PluginInfo* info) noexcept
{
	try {
		InitializeLog();
		LogVersion();
		if (const auto* refusal = Refusal(*skse)) {
			SKSE::log::critical("{}", refusal);
			return false;
		}

		info->infoVersion = SKSE::PluginInfo::kVersion;
		info->name = kPluginName;
		info->version = kPluginInfoVersion;
		return true;
	} catch (...) {
		ReportException("SKSEPlugin_Query");
		return false;
	}
}

SKSE_PLUGIN_EXPORT bool SKSEPlugin_Load(const SKSE::LoadInterface* skse) noexcept
{
	try {
		InitializeLog();
		// The same lines as a refused query, when no query ran before.
		if (const auto* refusal = Refusal(*skse)) {
			LogVersion();
			SKSE::log::critical("{}", refusal);
			return false;
		}
		SKSE::Init(skse);
		// A refusal is logged by the host services; loading goes on regardless.
		SKSE::GetMessagingInterface()->RegisterListener("SKSE", HandleSKSEMessage);

		const auto version = skse->RuntimeVersion();
		// The kit finds every address by the game module's own version; every step here is given
		// the host's. Both must describe one game.
		if (const auto& module = REL::Module::get().version(); !REL::SameRuntime(version, module)) {
			SKSE::log::critical("The script extender reports runtime {}, but the game's executable is {}. Aborting...",
				version.Joined('.'), module.Joined('.'));
			return false;
		}
		Settings::Load();
		RE::Offset::ResolveAll(version);
		Tarsivel::PrepareFloatingText(version);
		// Before any hook exists; only read afterwards.
		Tarsivel::PerformanceFrequency = SKSE::WinAPI::QueryPerformanceFrequency();
		Tarsivel::DecideTracing();
		const bool installed = static_cast<bool>(Hooks::Install(version));
		LoadFinished = true;
		return installed;
	} catch (...) {
		ReportException("SKSEPlugin_Load");
		return false;
	}
}

// Data, not code: the host reads it from the file. constinit keeps it free of constructors.
SKSE_PLUGIN_EXPORT constinit const SKSE::PluginVersionData SKSEPlugin_Version = MakeVersionData();
