// The four hook sites in the executable file: each found by the plug-in's own finder over the
// file's code sections, addressed as the module would be at its preferred base.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "HookSites.h"
#include "SKSE/detail/OS.h"
#include "Hooks.h"
#include "SiteFinder.h"
#include "Steps.h"

namespace doctor::detail
{
	namespace
	{
		// The file's address library, as the finder asks it.
		class FileAddresses final : public Hooks::SiteAddresses
		{
		public:
			// Keeps a reference, so the library must outlive this object; CheckSites passes the
			// folder's own.
			explicit FileAddresses(const REL::AddressLibrary& library) : _library(library) {}
			[[nodiscard]] std::optional<std::uint64_t> Offset(std::uint64_t id) const override { return _library.Find(id); }
			[[nodiscard]] std::optional<std::uint64_t> NextOffsetAbove(std::uint64_t offset) const override
			{
				return _library.NextOffsetAbove(offset);
			}

		private:
			const REL::AddressLibrary& _library;
		};

		std::string Hex(std::span<const std::uint8_t> bytes)
		{
			// The format applies to each byte: 0xE8 and 0x0A give "E8 0A". No bytes give an empty
			// string, which CheckSites reads as a place outside the code.
			return fmt::format("{:02X}", fmt::join(bytes, " "));
		}

		// "file offset 10797 (0x2A2D)", or where the address lies when the file stores no byte of it.
		std::string FilePlace(const pe::Image& exe, std::uint64_t rva, std::optional<std::uint64_t>& offset)
		{
			// Fills the caller's `offset` as well as the text, so the JSON number and the printed
			// one come from the same look-up.
			offset = exe.FileOffsetOf(rva);
			return offset ? fmt::format("file offset {} ({:#x})", *offset, *offset)
						  : fmt::format("address {:#x}, which the file stores nowhere", rva);
		}

		// The lowest id at `offset`: a reverse look-up, one pass over the library.
		std::optional<std::uint64_t> IdAt(const REL::AddressLibrary& library, std::uint64_t offset)
		{
			// Stops at the first match, so the answer is the lowest id only as long as the entries
			// are in ascending order of id.
			for (const auto& entry : library.Entries())
				if (entry.offset == offset)
					return entry.id;
			return std::nullopt;
		}
	}

	// Adds one report line and one SiteLine per site, found or not, unless the executable's code
	// cannot be read. It needs the runtime and the opened executable in the folder.
	bool CheckSites(Folder& folder, Diagnosis& diagnosis)
	{
		// Used only without a library, when FindSite is not run and the id has to come straight
		// from the table.
		const auto column = static_cast<std::size_t>(Hooks::SiteColumnOf(folder.runtime));
		const auto lineName = [](const Hooks::HookSite& site) { return fmt::format("site {}", site.name); };
		if (!folder.library) {
			for (const auto& site : Hooks::kSites) {
				diagnosis.Fail(lineName(site), "not checked: the address library cannot be used", {});
				diagnosis.sites.push_back({ std::string{ site.name }, site.columns[column].id, std::nullopt, "none", {}, std::nullopt });
			}
			// The sites stay unchecked, but the folder itself was readable, hence true.
			return true;
		}
		auto& exe = *folder.exe;
		// The code sections the kit would find in the mapped module.
		const auto read = exe.ReadCode(SKSE::detail::os::ModuleImage::kMaxCodeSections);
		if (!read.error.empty()) {
			diagnosis.Fail("site damage", fmt::format("SkyrimSE.exe cannot be read: {}", read.error), {});
			diagnosis.unreadable = fmt::format("{} cannot be read: {}", (folder.root / "SkyrimSE.exe").string(), read.error);
			return false;
		}
		// The finder works with full addresses, while the library and the file reader count from
		// the module's start. So the base is added to each section here and taken off again before
		// each look-up: with base 0x140000000, a section at 0x1000 begins at 0x140001000.
		const auto base = exe.headers().imageBase;
		std::vector<Hooks::CodeBytes> sections;
		for (const auto& section : read.sections)
			sections.push_back({ base + section.rva, section.bytes });
		const Hooks::GameCode code{ sections };
		const FileAddresses addresses{ *folder.library };
		const auto short_ = Short(folder.runtime);

		for (const auto& site : Hooks::kSites) {
			const auto finding = Hooks::FindSite(site, folder.runtime, code, base, addresses);
			const auto& location = finding.location;
			// Starts as "none" with no offset, bytes or callee; each path below fills in what it
			// learns before handing the line over.
			SiteLine line{ std::string{ site.name }, location.id, std::nullopt, "none", {}, std::nullopt };
			// Without the function's address there is no place to compute, so this has to come
			// before `table`.
			if (!finding.functionKnown) {
				diagnosis.Fail(lineName(site), fmt::format("not checked: id {} is not in the address library", location.id), {});
				diagnosis.sites.push_back(std::move(line));
				continue;
			}
			const auto& expected = finding.query.expected;
			// Where the table expects the instruction, as a full address.
			const auto table = finding.function + location.offset;
			// Also sets line.offset, which keeps the table's place even when the instruction turns
			// up elsewhere.
			const auto place = FilePlace(exe, table - base, line.offset);
			line.bytes = Hex(code.At(table, expected.size));
			const auto where = fmt::format("id {} + {}, {}: {}", location.id, location.offset, place,
				line.bytes.empty() ? std::string{ "not in the game's code" } : line.bytes);

			if (!finding.Found()) {
				const auto& outcome = finding.outcome;
				// Several candidates are reported with their number, and any other failure keeps
				// "none". This comes before Fail because both of its texts quote line.found.
				if (outcome.searched && outcome.candidates > 1)
					line.found = fmt::format("ambiguous ({} candidates)", outcome.candidates);
				diagnosis.Fail(lineName(site),
					fmt::format("{}; {}; {}", where, line.found, Hooks::Describe(Hooks::MismatchOf(site, finding, code, folder.runtime))),
					fmt::format("Tarsivel cannot patch this game: its {} site does not hold the instruction Tarsivel expects ({}); look for "
								"a Tarsivel build for {}, and send its author this report",
						site.name, line.found, short_));
				// Moved only now, since the texts above still read the line.
				diagnosis.sites.push_back(std::move(line));
				continue;
			}

			const auto at = finding.outcome.address;
			std::string detail;
			// The table's own place passes. Anywhere else in the function is a warning with the
			// distance in decimal: a function at 0x140001000 and an instruction at 0x140001055
			// give "found at +85".
			if (at == table) {
				line.found = "table";
				detail = fmt::format("{}; table", where);
			} else {
				line.found = fmt::format("found at +{}", at - finding.function);
				// Needed only as FilePlace's output; the new place appears in the text, and
				// line.offset is left alone.
				std::optional<std::uint64_t> foundOffset;
				detail = fmt::format("{}; {} ({}: {}); this runtime's offset is not confirmed: send it to Tarsivel's author", where,
					line.found, FilePlace(exe, at - base, foundOffset), Hex(code.At(at, expected.size)));
			}
			if (expected.call) {
				// The base is taken off because the library's offsets count from the module's
				// start.
				const auto target = Hooks::CallTarget(at, code.At(at, expected.size)) - base;
				line.callee = IdAt(*folder.library, target);
				const auto calls = line.callee ? fmt::format("it calls id {} (offset {})", *line.callee, target)
											   : fmt::format("it calls offset {}, which has no id in the address library", target);
				// A zero callee means that the table's id did not resolve in this library, so the
				// text says that the call was checked without it.
				if (finding.query.callee != 0)
					detail += fmt::format("; {}, the function the table names for this call", calls);
				else
					detail += fmt::format("; {}; the table's id for that function, {}, is not in this address library (nor in any "
										  "real game's), so the call is checked against the game's code alone and never searched for",
						calls, location.callee);
				if (location.confirmed)
					detail += "; on this confirmed runtime, that id is the fact that lets the table search this call on later runtimes";
			}
			// Same test as above, repeated because the call's details had to be added to the text
			// first.
			if (at == table)
				diagnosis.Pass(lineName(site), detail);
			else
				diagnosis.Warn(lineName(site), detail);
			diagnosis.sites.push_back(std::move(line));
		}
		return true;
	}
}
