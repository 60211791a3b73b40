#pragma once
// The mod authors' commands' arguments, and where the shipped INI and scenarios are.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scenario::detail
{
	// Arrows fired at each location of the picture, by default and at most: the picture keeps
	// one arrow's report at a time, so its memory stays flat, but its time grows with the count.
	inline constexpr std::size_t kPictureArrows = 200;
	inline constexpr std::size_t kMostPictureArrows = 10000;

	struct Arguments
	{
		std::string command;
		std::vector<std::string> positional;
		std::optional<std::string> ini;     // as given
		std::optional<std::string> output;  // as given
		std::optional<std::string> scenario;
		std::optional<std::string> actor;
		std::optional<std::uint32_t> seed;
		std::size_t arrows{ kPictureArrows };
		bool json{ false };
		bool strict{ false };
		bool help{ false };
		std::vector<std::string> loader;  // passed on to the loader's own options
		std::string error;
	};

	// `args` starts with the command's name.
	[[nodiscard]] Arguments ParseArguments(const std::vector<std::string>& args);

	// The folder of the shipped INI and scenarios: a "data" folder beside the program when it
	// holds the INI (the tool copied somewhere on its own), else on Linux the source tree's.
	void FindDataDir(const std::filesystem::path& program);
	[[nodiscard]] std::filesystem::path DataDir();
}
