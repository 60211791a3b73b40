// Running tarsivel-sim's commands for the tests.
#include "SimCommands.h"

#include <gtest/gtest.h>

namespace scenario_test
{
	std::string DataFile(std::string_view relative)
	{
		return std::string(TARSIVEL_DATA_DIR) + "/" + std::string(relative);
	}

	support::ChildResult Sim(std::vector<std::string> args)
	{
		// This sandbox lives only until the function returns, so a test that needs the game folder
		// or Documents afterwards passes its own to the overload below.
		support::Sandbox sandbox;
		std::vector<std::string> argv{ support::SimPath().string() };
		argv.insert(argv.end(), args.begin(), args.end());
		// Only `run` and `draw` are given the plug-in, and the command is recognised solely as the
		// first argument. The options go after the caller's own, so that command keeps its place;
		// other commands, and an empty list, pass through unchanged.
		if (!args.empty() && (args.front() == "run" || args.front() == "draw")) {
			argv.push_back("--plugin");
			argv.push_back(support::PluginPath().string());
		}
		return support::RunProgram(sandbox, argv);
	}

	support::ChildResult Sim(support::Sandbox& sandbox, std::vector<std::string> args)
	{
		std::vector<std::string> argv{ support::SimPath().string() };
		argv.insert(argv.end(), args.begin(), args.end());
		if (!args.empty() && (args.front() == "run" || args.front() == "draw")) {
			// Unlike the overload above, this names the sandbox's folders outright, so files the
			// caller put there beforehand are what the command meets.
			argv.insert(argv.end(), { "--plugin", support::PluginPath().string(), "--game-dir", sandbox.GameDir().string(),
										"--documents", sandbox.Documents().string() });
		}
		return support::RunProgram(sandbox, argv);
	}

	Played RunJson(const std::string& scenario, std::vector<std::string> extra)
	{
		std::vector<std::string> args{ "run", scenario, "--json" };
		args.insert(args.end(), extra.begin(), extra.end());
		Played played{ Sim(args), Json() };
		// The parse is told not to throw: output that is no JSON becomes a discarded value, which
		// is no object, so ShotNamed reports a failure instead of an exception ending the test.
		if (played.child.exitCode == 0)
			played.report = Json::parse(played.child.out, nullptr, false);
		return played;
	}

	const Json& ShotNamed(const Json& report, std::string_view name)
	{
		// Static, because the caller gets a reference that must outlive this call. Being an empty
		// object, it makes Hud and Floating return empty lists and Archery 0.
		static const Json kNone = Json::object();
		if (report.is_object() && report.contains("shots"))
			for (const auto& shot : report["shots"])
				if (shot["name"] == name)
					return shot;
		// This marks the test failed without stopping it, so the caller carries on with the empty
		// object.
		ADD_FAILURE() << "no shot named " << name;
		return kNone;
	}

	std::vector<std::string> Strings(const Json& list)
	{
		std::vector<std::string> out;
		// Anything but an array, null included, gives an empty list; an item that is no string
		// makes get throw.
		if (list.is_array())
			for (const auto& item : list)
				out.push_back(item.get<std::string>());
		return out;
	}

	std::vector<std::string> Hud(const Json& shot)
	{
		std::vector<std::string> out;
		if (shot.contains("notifications"))
			for (const auto& line : shot["notifications"])
				out.push_back(line["text"].get<std::string>());
		return out;
	}

	std::vector<std::string> Floating(const Json& shot)
	{
		std::vector<std::string> out;
		if (shot.contains("floatingTexts"))
			for (const auto& text : shot["floatingTexts"])
				out.push_back(text["text"].get<std::string>());
		return out;
	}

	double Archery(const Json& shot)
	{
		// Awards to other skills are skipped: Archery 2 and 3 beside 4 for another skill give 5.
		double total = 0.0;
		if (shot.contains("experience"))
			for (const auto& award : shot["experience"])
				if (award["skill"] == "Archery")
					total += award["amount"].get<double>();
		return total;
	}
}
