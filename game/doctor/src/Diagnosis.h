#pragma once
// What the doctor found in a game folder: one line per check, in order, the four hook sites, and
// the verdict with the first reason that blocks it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doctor
{
	enum class Status
	{
		kOk,
		kWarn,
		kFail,
	};
	[[nodiscard]] std::string_view StatusText(Status status) noexcept;  // "ok", "warn", "FAIL"

	struct Check
	{
		std::string name;
		Status status{ Status::kOk };
		std::string detail;
	};

	struct SiteLine
	{
		std::string name;
		std::uint64_t id{ 0 };                    // the function that holds it
		std::optional<std::uint64_t> offset;      // the table's place in the file; none when unknown
		std::string found;                        // "table", "found at +N", "none", "ambiguous (N candidates)"
		std::string bytes;                        // the instruction's bytes at the table's place
		std::optional<std::uint64_t> callee;      // a call's target's id in the address library
	};

	struct Diagnosis
	{
		std::vector<Check> checks;
		std::vector<SiteLine> sites;
		std::string runtime;  // as the script extender reports it; empty when unknown
		std::string reason;   // the first blocking reason; empty when it loads
		// A folder that is no game folder, or a file in it that cannot be read: why, in words.
		std::string unreadable;

		[[nodiscard]] bool Loads() const noexcept { return reason.empty() && unreadable.empty(); }

		void Pass(std::string name, std::string detail);
		void Warn(std::string name, std::string detail);
		// A failed check; the first one's `why` is the verdict's reason.
		void Fail(std::string name, std::string detail, std::string why);
	};

	// Reads the folder's files, runs nothing and changes nothing.
	[[nodiscard]] Diagnosis Diagnose(const std::filesystem::path& folder);
}
