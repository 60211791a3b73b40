// The plug-in's entry points: the host's query and load, the log, and the host's messages.
// Nothing thrown may cross back into the host, so each entry point catches everything.

#include <exception>
#include <memory>

#include <fmt/format.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "SKSE/SKSE.h"
#include "FloatingText.h"
#include "FormEditorIDMap.h"
#include "Hooks.h"
#include "PerkConditions.h"
#include "Settings.h"
#include "Tarsivel.h"

namespace
{
	constexpr const char* kPluginName = "Tarsivel";
	constexpr std::uint32_t kPluginInfoVersion = 1;
	constexpr REL::GameVersion kPluginVersion{ 2, 1, 0, 0 };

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
			if (!message || message->type != SKSE::MessagingInterface::kDataLoaded)
				return;
			// The perk conditions look their perks up through the map.
			Tarsivel::InitFormEditorIDMap();
			Tarsivel::ResolvePerkConditions();
		} catch (...) {
			ReportException("HandleSKSEMessage");
		}
	}
}

SKSE_PLUGIN_EXPORT bool SKSEPlugin_Query(const SKSE::QueryInterface* skse, SKSE::PluginInfo* info) noexcept
{
	try {
		InitializeLog();
		SKSE::log::info("{} v{}", kPluginName, kPluginVersion.Joined('-'));

		if (skse->IsEditor()) {
			SKSE::log::critical("Not supported on editor.");
			return false;
		}
		if (skse->RuntimeVersion() < REL::kRuntime1597) {
			SKSE::log::critical("Not supported on older version than 1.5.97.");
			return false;
		}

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
		SKSE::Init(skse);
		// A refusal is logged by the host services; loading goes on regardless.
		SKSE::GetMessagingInterface()->RegisterListener("SKSE", HandleSKSEMessage);

		const auto version = skse->RuntimeVersion();
		Settings::Load();
		Tarsivel::PrepareFloatingText(version);
		// Before any hook exists; only read afterwards.
		Tarsivel::PerformanceFrequency = SKSE::WinAPI::QueryPerformanceFrequency();
		return Hooks::Install(version);
	} catch (...) {
		ReportException("SKSEPlugin_Load");
		return false;
	}
}
