#pragma once
// The run of the game that the commands run and draw share.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scenario/Report.h"
#include "scenario/Scenario.h"

namespace scenario::detail
{
	struct Session
	{
		std::filesystem::path ini;
		std::uint32_t seed{ 1 };
		std::vector<std::string> loader;  // the loader's own options
		bool feedback{ true };            // read every record of the game back (PlayShots)
		// The scenario's shots played this many times over, each round's report handed to
		// `eachRound` and then let go, with the game's records of it: memory stays that of one
		// round. `done` gets the last round's.
		std::size_t rounds{ 1 };
		std::function<void(const Report&)> eachRound{};
	};

	// The game with the plug-in and the session's INI, `scenario`'s world and its shots; `done`
	// gets the report and gives the exit code. An INI with errors stops it before the game.
	[[nodiscard]] int PlayInGame(const Scenario& scenario, const Session& session, const std::filesystem::path& program,
		std::ostream& err, const std::function<int(Report&)>& done);

	[[nodiscard]] std::optional<std::string> ReadText(const std::filesystem::path& path);
	// What a path is called in messages: as given from where the user is, else absolute.
	[[nodiscard]] std::string Shown(const std::filesystem::path& path);
}
