#pragma once
// Reading a scenario file: the whole file is checked before anything runs, and every mistake
// is reported with its line.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/Scenario.h"

namespace scenario
{
	struct InputError
	{
		std::size_t line{ 0 };  // 1-based; 0: the file as a whole
		std::size_t column{ 0 };  // syntax errors only
		std::string message;
	};

	struct ReadResult
	{
		std::optional<Scenario> scenario;  // none when there is any error
		std::vector<InputError> errors;
	};

	// Far above any scenario written by hand; the reader's memory grows with the file.
	inline constexpr std::uintmax_t kMaxScenarioBytes = std::uintmax_t{ 16 } << 20;
	// How deep values may nest: a scenario needs four or five levels.
	inline constexpr std::size_t kMaxScenarioDepth = 64;
	// Mistakes listed at most; the rest are counted.
	inline constexpr std::size_t kMaxListedMistakes = 100;

	// `text` as the contents of `path`; relative paths in it are taken from `path`'s folder.
	[[nodiscard]] ReadResult ParseScenario(std::string_view text, const std::filesystem::path& path);
	[[nodiscard]] ReadResult ReadScenario(const std::filesystem::path& path);

	// "file:line: message" (or "file:line:column: ..."), one per line.
	void WriteErrors(std::ostream& out, const std::filesystem::path& path, const std::vector<InputError>& errors);
}
