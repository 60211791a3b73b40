// The fatal report. It must work in any state: before the log exists, and out of memory.
#include "SKSE/Fatal.h"

#include <exception>

#include <fmt/format.h>

#include "SKSE/Log.h"
#include "SKSE/WinAPI.h"
#include "SKSE/detail/OS.h"

namespace SKSE::stl
{
	std::string_view ShortSourcePath(std::string_view path) noexcept
	{
		// Cut after the last "include" or "src" folder, on either kind of separator.
		std::size_t cut = std::string_view::npos;
		for (const std::string_view folder : { "include", "src" }) {
			for (std::size_t at = path.find(folder); at != std::string_view::npos; at = path.find(folder, at + 1)) {
				const auto after = at + folder.size();
				const bool starts = at == 0 || path[at - 1] == '/' || path[at - 1] == '\\';
				const bool ends = after < path.size() && (path[after] == '/' || path[after] == '\\');
				if (starts && ends && (cut == std::string_view::npos || after + 1 > cut))
					cut = after + 1;
			}
		}
		return cut == std::string_view::npos ? path : path.substr(cut);
	}

	void report_and_fail(std::string_view message, std::source_location loc)
	{
		try {
			if (auto* logger = spdlog::default_logger_raw()) {
				logger->log(log::detail::ToSourceLoc(loc), spdlog::level::critical, "{}", message);
				logger->flush();
			}
		} catch (...) {
			// The report goes on without the log line.
		}
		try {
			const auto text = fmt::format("{}({}): {}", ShortSourcePath(loc.file_name()), loc.line(), message);
			const auto caption = SKSE::detail::os::OwnFileName();
			WinAPI::ShowMessageBox(text.c_str(), caption.c_str());
		} catch (...) {
			WinAPI::ShowMessageBox("fatal error", "");
		}
		SKSE::detail::os::TerminateProcess(1);
	}
}
