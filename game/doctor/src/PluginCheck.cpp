// The plug-in's file, judged by the loader's own rules for the game's era, and its INI through
// the check that mod authors run.
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Settings.h"
#include "Steps.h"
#include "host/Plugin.h"
#include "scenario/Check.h"

namespace doctor::detail
{
	namespace
	{
		// The report texts below spell this name and its folder out in full, so a change here has
		// to reach them as well.
		constexpr const char* kPluginFile = "Tarsivel.dll";
		// With five findings the settings line quotes the first three and then says "2 more".
		constexpr std::size_t kFindingsShown = 3;

		// The record from a DLL with the PE reader, wherever this runs; from any other file by
		// this system's loader, which on Linux reads the ELF library that the simulated game's
		// folders hold.
		host::VersionDataRead ReadRecord(const fs::path& path, bool& dll)
		{
			// Zeroed first, so a file that cannot be opened or holds fewer than two bytes never
			// matches "MZ" and goes to the system's own reader.
			std::array<char, 2> magic{};
			{
				// The inner block closes this stream before either reader opens the same path.
				std::ifstream in{ path, std::ios::binary };
				in.read(magic.data(), magic.size());
			}
			// Set before any record is read, so the caller knows the kind of file even when the
			// reading fails.
			dll = magic[0] == 'M' && magic[1] == 'Z';
			if (!dll)
				return host::ReadVersionData(path);
			pe::FileSource file{ path };
			return host::ReadPeVersionData(file, path);
		}

		// Whether a DLL exports the two entry points the 1.5.97 loader looks up.
		bool HasEntryPoints(const fs::path& path)
		{
			// Declared before the image, and so destroyed after it, because the image is opened
			// over this source.
			pe::FileSource file{ path };
			auto opened = pe::Image::Open(file);
			// An image that does not open answers false too, so the caller treats it like a DLL
			// that lacks one of the two exports.
			return opened.image && opened.image->FindExport("SKSEPlugin_Query").rva && opened.image->FindExport("SKSEPlugin_Load").rva;
		}

		std::string IndependenceText(const SKSE::PluginVersionData& data)
		{
			using Data = SKSE::PluginVersionData;
			// The flags come from two separate fields and are tested one by one, so several can
			// appear together: kAddressLibraryPostAE with kNoStructUse gives "it declares the
			// address library, no game layouts".
			std::vector<std::string> claims;
			if (data.versionIndependence & Data::kAddressLibraryPostAE)
				claims.emplace_back("the address library");
			if (data.versionIndependence & Data::kSignatures)
				claims.emplace_back("signatures");
			if (data.versionIndependence & Data::kStructsPost629)
				claims.emplace_back("the layouts of 1.6.629 on");
			if (data.versionIndependenceEx & Data::kNoStructUse)
				claims.emplace_back("no game layouts");
			if (data.versionIndependenceEx & Data::kAddressLibraryV5)
				claims.emplace_back("the address library's format 5");
			return claims.empty() ? "no version independence" : fmt::format("it declares {}", fmt::join(claims, ", "));
		}

		// A finding on one line: "line 3: [Version] Major: ...".
		std::string FindingLine(const scenario::Finding& finding)
		{
			// A copy, since the finding is const; line breaks become blanks to keep the report at
			// one line per check.
			std::string text = finding.text;
			std::replace(text.begin(), text.end(), '\n', ' ');
			std::string where = finding.line > 0 ? fmt::format("line {}: ", finding.line) : std::string{};
			if (!finding.section.empty() && !text.starts_with("[" + finding.section + "]"))
				where += "[" + finding.section + "] ";
			if (!finding.key.empty() && !text.starts_with(finding.key))
				where += finding.key + ": ";
			// Only warnings are marked; an error's text stands without a prefix.
			return fmt::format("{}{}{}", finding.severity == scenario::Severity::kWarning ? "warning: " : "", where, text);
		}
	}

	// Adds three lines on each path that returns true: the file, its version record and its
	// version. It needs the runtime and the script extender's version already in the folder. False
	// means the file cannot be read, and no further step should run.
	bool CheckPlugin(Folder& folder, Diagnosis& diagnosis)
	{
		const auto path = PluginsFile(folder, kPluginFile);
		const auto short_ = Short(folder.runtime);
		std::error_code error;
		// The overload with an error code does not throw; a path that cannot be queried counts as
		// a missing file.
		if (!fs::is_regular_file(path, error)) {
			diagnosis.Fail("plug-in", "no Data/SKSE/Plugins/Tarsivel.dll",
				"install Tarsivel: Data/SKSE/Plugins/Tarsivel.dll is missing");
			// The two dependent checks still get their lines, so the report keeps its shape
			// without a plug-in.
			diagnosis.Fail("version record", "not checked: no plug-in", {});
			diagnosis.Fail("plug-in version", "not checked: no plug-in", {});
			// A missing plug-in is a finding about the folder, not an obstacle to the later steps,
			// hence true.
			return true;
		}
		bool dll = false;
		const auto read = ReadRecord(path, dll);
		if (!read.readable) {
			diagnosis.Fail("plug-in", fmt::format("Data/SKSE/Plugins/Tarsivel.dll cannot be read: {}", read.error), {});
			// This text also makes WriteText leave out the verdict, since the folder was not fully
			// judged.
			diagnosis.unreadable = read.error;
			return false;
		}
		diagnosis.Pass("plug-in", dll ? "Data/SKSE/Plugins/Tarsivel.dll, a Windows library"
									  : "Data/SKSE/Plugins/Tarsivel.dll, an ELF library (the simulated game's Linux build)");

		// The era decides whether the entry points or the version record count.
		const auto era = host::LoaderEraOf(folder.runtime);
		const auto extender = Short(REL::GameVersion::Unpack(folder.skseVersion));
		// Puts one refusal into both texts: the loader's words for the report line, and advice
		// naming the runtime for which the player needs a build.
		const auto refused = [&](const std::string& why) {
			diagnosis.Fail("version record", fmt::format("the {} loader's words: {}", extender, why),
				fmt::format("the script extender would not load Tarsivel.dll ({}): install the Tarsivel build for {}", why, short_));
		};
		// Without a record, the 1.5.97 era refuses only a DLL that lacks an entry point, while the
		// later eras always refuse. `dll` is tested before HasEntryPoints, so an ELF library is
		// never given to the PE reader there.
		if (!read.data) {
			if (era == host::LoaderEra::kQueryAndLoad && dll && !HasEntryPoints(path))
				refused("does not appear to be an SKSE plugin");
			else if (era == host::LoaderEra::kQueryAndLoad)
				diagnosis.Pass("version record", fmt::format("none; the {} loader never reads it, and asks the plug-in's query", extender));
			else
				refused("no version data");
			// Only a warning, because the lines above have already settled whether the loader
			// takes the file.
			diagnosis.Warn("plug-in version", "unknown: the file has no version record");
			return true;
		}
		const auto& data = *read.data;
		// The 1.5.97 era has to be handled before CheckVersionData: its loader ignores the record,
		// so a rule the record breaks must not refuse the plug-in there. In the later eras an
		// empty answer from CheckVersionData means accepted.
		if (era == host::LoaderEra::kQueryAndLoad && dll && !HasEntryPoints(path)) {
			refused("does not appear to be an SKSE plugin");
		} else if (era == host::LoaderEra::kQueryAndLoad) {
			diagnosis.Pass("version record",
				fmt::format("the {} loader never reads it: it loads the plug-in{} and asks its query, which accepts 1.5.97 and later",
					extender, dll ? ", which exports the query and the load," : ""));
		} else if (const auto why = host::CheckVersionData(data, era, { folder.runtime, folder.skseVersion, folder.root }); !why.empty()) {
			refused(why);
		} else {
			diagnosis.Pass("version record", fmt::format("data version {}; {}; the {} loader's rules accept it", data.dataVersion,
												 IndependenceText(data), extender));
		}
		// The name sits in a fixed array, and strnlen stops at its end if no NUL comes earlier.
		const std::string name{ data.pluginName, ::strnlen(data.pluginName, sizeof(data.pluginName)) };
		const auto version = fmt::format("{} {}", name, REL::GameVersion::Unpack(data.pluginVersion).Joined('.'));
		// The comparison is exact, including case; another name only warns, as the loader's rules
		// were applied above.
		if (name == "Tarsivel")
			diagnosis.Pass("plug-in version", version);
		else
			diagnosis.Warn("plug-in version", fmt::format("{}: the file is another plug-in than Tarsivel", version));
		return true;
	}

	// Returns nothing because no state of the INI, not even an unreadable one, keeps the later
	// steps from running.
	void CheckSettings(Folder& folder, Diagnosis& diagnosis)
	{
		const auto path = PluginsFile(folder, "Tarsivel.ini");
		const auto read = Settings::ReadFileText(path);
		// Without the file's bytes there is nothing to check, so this one line stands for the
		// whole step.
		if (!read.problem.empty()) {
			diagnosis.Fail("settings", fmt::format("Data/SKSE/Plugins/Tarsivel.ini {}: the game would stop at start-up", read.problem),
				fmt::format("install Tarsivel's INI: Data/SKSE/Plugins/Tarsivel.ini {}", read.problem));
			return;
		}
		const auto check = scenario::CheckIni(read.bytes);
		// The counts cover all findings, while the lines below quote only the first few.
		const auto errors = check.Count(scenario::Severity::kError);
		const auto warnings = check.Count(scenario::Severity::kWarning);
		std::vector<std::string> lines;
		for (std::size_t i = 0; i < check.findings.size() && i < kFindingsShown; ++i)
			lines.push_back(FindingLine(check.findings[i]));
		if (check.findings.size() > kFindingsShown)
			lines.push_back(fmt::format("{} more", check.findings.size() - kFindingsShown));
		const auto counts = fmt::format("Tarsivel.ini: {}, {}", Plural(errors, "error"), Plural(warnings, "warning"));
		const auto detail = lines.empty() ? counts : fmt::format("{}; {}", counts, fmt::join(lines, "; "));
		// A NUL byte cuts the file short but stops nothing.
		const bool fatal = std::any_of(check.errors.begin(), check.errors.end(),
			[](const Settings::ConfigError& e) { return e.kind != Settings::ErrorKind::NulByte; });
		// Judged from check.errors, which carry the kind of error, and not from the count: a NUL
		// byte alone is no reason to fail the step.
		if (fatal) {
			// The advice quotes the first error, passing over warnings before it. This relies on
			// each fatal entry of check.errors having a finding of error severity.
			const auto first = std::find_if(check.findings.begin(), check.findings.end(),
				[](const scenario::Finding& f) { return f.severity == scenario::Severity::kError; });
			diagnosis.Fail("settings", fmt::format("{}; the game would stop at start-up at the first error", detail),
				fmt::format("fix Data/SKSE/Plugins/Tarsivel.ini ({}; `tarsivel-sim check` lists every mistake)", FindingLine(*first)));
		} else if (errors + warnings > 0) {
			// A file whose only error is a NUL byte gets no worse than this.
			diagnosis.Warn("settings", fmt::format("{}; the game starts and reads the file as the check says", detail));
		} else {
			diagnosis.Pass("settings", detail);
		}
	}
}
