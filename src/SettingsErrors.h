#pragma once
// Configuration errors as values. The parsing functions report into an ErrorSink (kind, the
// game's message text, and where in the file), so a checker can list every error of a file
// through the same code; the load stops at the first and turns it into the fatal report.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Settings
{
	enum class ErrorKind : std::uint8_t
	{
		OldVersion,     // the Version gate
		InvalidPattern, // a pattern the compiler rejects
		KeywordFormat,  // a keyword filter without exactly one ':'
		KeywordType,    // a keyword filter type other than A, E, M, W
		EffectFormat,   // an Effect value that is not "chance name"
		NulByte,        // the reader ends the text at a NUL byte: the game warns and goes on
		NonFiniteMultiplier,  // beyond a float: the game warns, and the rule never applies
	};

	// One configuration error. `message` is the text the fatal report shows.
	// `line` counts from 1: the entry's line, its section's for a missing key, 0
	// when neither is in the file.
	struct ConfigError
	{
		ErrorKind kind{};
		std::string message;
		std::string section;
		std::string key;
		std::size_t line{ 0 };
	};

	// Where errors go. Parsing stops once `limit` errors are held. `warnings` are the mistakes
	// the game logs and goes on past (a checker lists them as errors too); they fill nothing.
	struct ErrorSink
	{
		std::vector<ConfigError> errors;
		std::vector<ConfigError> warnings;
		std::size_t limit{ std::numeric_limits<std::size_t>::max() };

		[[nodiscard]] bool Full() const noexcept { return errors.size() >= limit; }
	};

	// The error of one parsed value, before the caller says where it was.
	struct ValueError
	{
		ErrorKind kind{};
		std::string message;
	};
}
