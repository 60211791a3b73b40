#pragma once
// The fatal report: critical log line, message box "{}({}): {}", end of the process with code 1.

#include <source_location>
#include <string_view>

namespace SKSE::stl
{
	[[noreturn]] void report_and_fail(std::string_view message,
		std::source_location loc = std::source_location::current());

	// The source path cut to what follows its last include/ or src/ folder, as the box shows it.
	[[nodiscard]] std::string_view ShortSourcePath(std::string_view path) noexcept;
}
