#pragma once
// Logging calls that record where they were made: SKSE::log::info("{} v{}", name, version).

#include <filesystem>
#include <optional>
#include <source_location>
#include <utility>

#include <spdlog/spdlog.h>

namespace SKSE::log
{
	// Documents + "My Games/Skyrim Special Edition/SKSE", or "My Games/Skyrim Special Edition GOG/SKSE"
	// when steam_api64.dll is absent beside the game's executable; none (and an error line)
	// without Documents.
	[[nodiscard]] std::optional<std::filesystem::path> log_directory();
	// The same for the Documents folder `documents` and the game in `gameFolder` (the folder of
	// its executable), as a host that set them up finds where the plug-in's log goes.
	[[nodiscard]] std::filesystem::path log_directory(const std::filesystem::path& documents,
		const std::optional<std::filesystem::path>& gameFolder);

	namespace detail
	{
		[[nodiscard]] inline spdlog::source_loc ToSourceLoc(const std::source_location& loc) noexcept
		{
			// spdlog holds the line as an int while line() is unsigned, hence the cast.
			return { loc.file_name(), static_cast<int>(loc.line()), loc.function_name() };
		}
	}

	// One struct per level so the default argument can follow the variadic pack.
#define SKSE_LOG_LEVEL(a_name, a_level)                                                                \
	template <class... Args>                                                                           \
	struct a_name                                                                                      \
	{                                                                                                  \
		a_name(fmt::format_string<Args...> format, Args&&... args,                                     \
			std::source_location loc = std::source_location::current())                                \
		{                                                                                              \
			spdlog::default_logger_raw()->log(detail::ToSourceLoc(loc), a_level, format, std::forward<Args>(args)...); \
		}                                                                                              \
	};                                                                                                 \
	template <class... Args>                                                                           \
	a_name(fmt::format_string<Args...>, Args&&...) -> a_name<Args...>;

	// The deduction guide takes Args from the call's arguments alone, which leaves loc to its
	// default.
	SKSE_LOG_LEVEL(trace, spdlog::level::trace)
	SKSE_LOG_LEVEL(debug, spdlog::level::debug)
	SKSE_LOG_LEVEL(info, spdlog::level::info)
	SKSE_LOG_LEVEL(warn, spdlog::level::warn)
	SKSE_LOG_LEVEL(error, spdlog::level::err)
	SKSE_LOG_LEVEL(critical, spdlog::level::critical)

#undef SKSE_LOG_LEVEL
}
