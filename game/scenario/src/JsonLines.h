#pragma once
// JSON text to a value, remembering the line where each value was written, so that errors
// about a value can name its line. Comments (// and /* */) are allowed: the files are
// written by hand. Time and memory grow with the file's length, and its depth is bounded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace scenario::detail
{
	// Paths are written as in messages: actors.bandit.race, shots[2].node; "" is the root.
	struct LinedJson
	{
		// One per value, in a tree beside the value's own: each key is kept once, so the
		// memory grows with the file, not with its depth times its length.
		struct Node
		{
			std::size_t line{ 1 };  // 1-based
			std::string key;        // of a member; empty for an element or the root
			std::vector<std::uint32_t> children;
		};

		nlohmann::json value;
		std::vector<Node> nodes;  // [0] is the root's
		std::vector<std::pair<std::string, std::size_t>> duplicateKeys;  // path, line

		// The line of `path`, else of the nearest enclosing value that has one.
		[[nodiscard]] std::size_t LineOf(std::string_view path) const;
	};

	struct JsonSyntaxError
	{
		std::size_t line{ 0 };
		std::size_t column{ 0 };
		std::string message;
	};

	// Values nested deeper than `maxDepth` are refused with their line: the files are written
	// by hand, and nothing in them needs more than a few levels.
	[[nodiscard]] std::variant<LinedJson, JsonSyntaxError> ParseLinedJson(std::string_view text, std::size_t maxDepth);

	// "shots[2]" + "node" -> "shots[2].node"; "" + "actors" -> "actors".
	[[nodiscard]] std::string Member(const std::string& path, std::string_view key);
	[[nodiscard]] std::string Element(const std::string& path, std::size_t index);
}
