// The doctor's report: one line per check and the verdict, or the same as one JSON object.
#include "Report.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace doctor
{
	namespace
	{
		constexpr std::string_view kLoads = "Tarsivel will load and patch this game";
	}

	std::string Verdict(const Diagnosis& diagnosis)
	{
		// Both writers take the outcome's wording from here, so text and JSON agree.
		return diagnosis.Loads() ? std::string{ kLoads } : diagnosis.reason;
	}

	void WriteText(std::ostream& out, const Diagnosis& diagnosis)
	{
		// The widest name is needed before the first line is written: beside "plug-in version" (15
		// characters), "settings" (8) is padded with seven blanks so that the details line up.
		std::size_t width = 0;
		for (const auto& check : diagnosis.checks)
			width = std::max(width, check.name.size());
		for (const auto& check : diagnosis.checks)
			out << fmt::format("{:<4} {:<{}}  {}\n", StatusText(check.status), check.name, width, check.detail);
		// A folder that could not be read to the end gets its check lines but no verdict.
		if (diagnosis.unreadable.empty())
			out << "verdict: " << Verdict(diagnosis) << '\n';
	}

	void WriteJson(std::ostream& out, const Diagnosis& diagnosis)
	{
		// The ordered type keeps the keys as inserted; plain nlohmann::json would sort them by
		// name.
		nlohmann::ordered_json report;
		report["verdict"] = diagnosis.Loads() ? "loads" : "refused";
		report["reason"] = Verdict(diagnosis);
		report["runtime"] = diagnosis.runtime;
		// Made an array explicitly, so an empty list is written as [] and not as null.
		auto checks = nlohmann::ordered_json::array();
		for (const auto& check : diagnosis.checks)
			checks.push_back({ { "name", check.name }, { "status", StatusText(check.status) }, { "detail", check.detail } });
		report["checks"] = std::move(checks);
		auto sites = nlohmann::ordered_json::array();
		for (const auto& site : diagnosis.sites) {
			nlohmann::ordered_json item;
			item["name"] = site.name;
			item["id"] = site.id;
			// A missing offset is written as null, so the key is present for each site.
			item["offset"] = site.offset ? nlohmann::ordered_json(*site.offset) : nlohmann::ordered_json(nullptr);
			item["found"] = site.found;
			item["bytes"] = site.bytes;
			item["callee"] = site.callee ? nlohmann::ordered_json(*site.callee) : nlohmann::ordered_json(nullptr);
			sites.push_back(std::move(item));
		}
		report["sites"] = std::move(sites);
		out << report.dump(2) << '\n';
	}
}
