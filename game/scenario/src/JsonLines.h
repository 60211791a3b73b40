#pragma once
// JSON text to a value, remembering the line where each value was written, so that errors
// about a value can name its line. Comments (// and /* */) are allowed: the files are
// written by hand.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include <nlohmann/json.hpp>

namespace scenario::detail
{
	// Paths are written as in messages: actors.bandit.race, shots[2].node; "" is the root.
	struct LinedJson
	{
		nlohmann::json value;
		std::unordered_map<std::string, std::size_t> lines;  // 1-based
		std::vector<std::pair<std::string, std::size_t>> duplicateKeys;  // path, line

		// The line of `path`, else of the nearest enclosing value that has one.
		[[nodiscard]] std::size_t LineOf(std::string path) const;
	};

	struct JsonSyntaxError
	{
		std::size_t line{ 0 };
		std::size_t column{ 0 };
		std::string message;
	};

	[[nodiscard]] std::variant<LinedJson, JsonSyntaxError> ParseLinedJson(std::string_view text);

	// "shots[2]" + "node" -> "shots[2].node"; "" + "actors" -> "actors".
	[[nodiscard]] std::string Member(const std::string& path, std::string_view key);
	[[nodiscard]] std::string Element(const std::string& path, std::size_t index);
}
