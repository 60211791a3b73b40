#pragma once
// tarsivel-sim's mod-author commands run as the author runs them: a child process with the
// real plug-in, and the JSON report read back.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Child.h"

namespace scenario_test
{
	using Json = nlohmann::json;

	// data/<relative>.
	[[nodiscard]] std::string DataFile(std::string_view relative);

	// tarsivel-sim <args...> with the built plug-in, in a fresh sandbox.
	[[nodiscard]] support::ChildResult Sim(std::vector<std::string> args);
	// The same in `sandbox`; `run` and `draw` play in its game folder with its Documents, so the
	// plug-in's log comes back with the result.
	[[nodiscard]] support::ChildResult Sim(support::Sandbox& sandbox, std::vector<std::string> args);

	struct Played
	{
		support::ChildResult child;
		Json report;  // null unless the run succeeded
	};
	// `run <scenario> --json <extra...>`.
	[[nodiscard]] Played RunJson(const std::string& scenario, std::vector<std::string> extra = {});

	// The shot of that name; fails the test when there is none.
	[[nodiscard]] const Json& ShotNamed(const Json& report, std::string_view name);

	// The texts of a shot's HUD notifications / floating texts, in order.
	[[nodiscard]] std::vector<std::string> Hud(const Json& shot);
	[[nodiscard]] std::vector<std::string> Floating(const Json& shot);
	[[nodiscard]] std::vector<std::string> Strings(const Json& list);
	// The Archery experience awarded by a shot (0 when none).
	[[nodiscard]] double Archery(const Json& shot);
}
