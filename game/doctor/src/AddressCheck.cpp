// The address library of the game's version: its file, its format and version, and every id
// Tarsivel uses, read with the kit's own reader.
#include <algorithm>
#include <fstream>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "HookSites.h"
#include "RE/Offsets.h"
#include "Steps.h"

namespace doctor::detail
{
	namespace
	{
		// No address library comes near this; a file that does is read no further.
		constexpr std::uintmax_t kMostAddressBytes = std::uintmax_t{ 256 } << 20;

		struct UsedId
		{
			std::uint64_t id;
			std::string what;
		};

		// The ids of the runtime's column that the plug-in reaches: the kit's, then the sites'
		// functions. The call sites' callees are not among them: the real game's address
		// library has none.
		std::vector<UsedId> UsedIds(const REL::GameVersion& runtime)
		{
			// Nothing removes duplicates: an id that two entries name is looked up twice and
			// counts twice in the total reported.
			std::vector<UsedId> ids;
			for (const auto& named : RE::Offset::kAll)
				ids.push_back({ named.selector.Id(runtime), std::string{ named.what } });
			const auto column = static_cast<std::size_t>(Hooks::SiteColumnOf(runtime));
			for (const auto& site : Hooks::kSites)
				ids.push_back({ site.columns[column].id, fmt::format("the {} site's function", site.name) });
			return ids;
		}

		std::vector<std::string> OtherLibraries(const fs::path& folder, const std::string& wanted)
		{
			// The error_code overloads keep a missing or unreadable folder from throwing: the list
			// is then empty, or holds the names read before the error.
			std::vector<std::string> names;
			std::error_code error;
			for (fs::directory_iterator it{ folder, error }, end; !error && it != end; it.increment(error)) {
				const auto name = it->path().filename().string();
				if ((name.starts_with("version-") || name.starts_with("versionlib-")) && name.ends_with(".bin") && name != wanted)
					names.push_back(name);
			}
			// Directory order is unspecified; sorting keeps the report the same from run to run.
			std::sort(names.begin(), names.end());
			return names;
		}

		void NotChecked(Diagnosis& diagnosis, const char* why)
		{
			// Keeps an "address ids" result in the diagnosis when an earlier failure stops the
			// check. The remedy is left empty because that failure is reported on its own.
			diagnosis.Fail("address ids", fmt::format("not checked: {}", why), {});
		}
	}

	// Reports on the file, then its version, then its ids, and returns at the first stage that
	// fails because each needs the one before. folder.runtime and folder.exe must be filled in
	// beforehand; exe is dereferenced without a test. folder.library is set once the version
	// matches, so it holds a library even when the id check then fails.
	void CheckAddressLibrary(Folder& folder, Diagnosis& diagnosis)
	{
		const REL::GameVersion fileVersion{ folder.runtime.major, folder.runtime.minor, folder.runtime.build, 0 };
		const auto relative = REL::AddressLibraryPath(fileVersion);
		const auto path = folder.root / relative;
		const auto name = fs::path{ relative }.filename().string();
		const auto short_ = Short(folder.runtime);
		const auto install = fmt::format("install the Address Library for {}", short_);
		std::error_code error;
		if (!fs::is_regular_file(path, error)) {
			const auto others = OtherLibraries(path.parent_path(), name);
			diagnosis.Fail("address library",
				others.empty() ? fmt::format("no {}", relative)
							   : fmt::format("no {}; the folder has {}", relative, fmt::join(others, ", ")),
				install);
			diagnosis.Fail("address version", "not checked: no address library", {});
			NotChecked(diagnosis, "no address library");
			return;
		}
		diagnosis.Pass("address library", relative);

		const auto size = fs::file_size(path, error);
		const auto reinstall = fmt::format("reinstall the Address Library for {}", short_);
		// Tested before the buffer is sized, so an oversized file costs no memory. A file of
		// exactly 268435456 bytes still passes. On an error file_size returns the largest value,
		// which is why the message tests the error first.
		if (error || size > kMostAddressBytes) {
			diagnosis.Fail("address version",
				error ? fmt::format("{} cannot be read: {}", name, error.message())
					  : fmt::format("{} is {} bytes, larger than any address library", name, size),
				fmt::format("{}: the file installed cannot be used", reinstall));
			NotChecked(diagnosis, "the address library cannot be read");
			return;
		}
		// The bytes live in the folder, beside the library parsed from them, so both outlast this
		// call.
		folder.addressBytes.resize(static_cast<std::size_t>(size));
		std::ifstream in{ path, std::ios::binary };
		// A file that fails to open ends here too, as does one that has shrunk since its size was
		// taken: read fails unless it gets the full count.
		if (!in.read(reinterpret_cast<char*>(folder.addressBytes.data()), static_cast<std::streamsize>(size))) {
			diagnosis.Fail("address version", fmt::format("{} cannot be read", name), {});
			diagnosis.unreadable = fmt::format("{} cannot be read", path.string());
			return;
		}
		auto parsed = REL::ParseAddressLibrary(folder.addressBytes);
		if (!parsed.library) {
			// The kit's own words for the file it would not read.
			const auto words = parsed.error == REL::AddressLibraryError::kUnknownFormat
				? fmt::format("Unsupported address library format: {} in {}; formats 1, 2 and 5 are read", parsed.format, name)
				: fmt::format("Unsupported address library format: {} ({})", name, parsed.reason);
			diagnosis.Fail("address version", words, fmt::format("{}: the file installed cannot be read", reinstall));
			NotChecked(diagnosis, "the address library cannot be read");
			return;
		}
		const auto& header = parsed.library->header();
		// Must precede the id look-ups: another version's library could hold the same ids with
		// offsets that belong to a different executable.
		if (!header.IsVersion(fileVersion)) {
			diagnosis.Fail("address version",
				fmt::format("format {}, version {}: for another game version than this {}", header.format, header.VersionText(),
					fileVersion.Joined('.')),
				fmt::format("{} (the one installed is for {})", install, header.VersionText()));
			NotChecked(diagnosis, "the address library is for another game version");
			return;
		}
		const auto read = fmt::format("format {}, version {}, the game's own", header.format, header.VersionText());
		// Warnings do not stop the check; the ids are still looked up.
		if (parsed.warnings.empty())
			diagnosis.Pass("address version", read);
		else
			diagnosis.Warn("address version", fmt::format("{}; {}", read, fmt::join(parsed.warnings, "; ")));
		// header refers into the object moved from here, so it must not be read after this line;
		// the text that needs it is already built.
		folder.library.emplace(std::move(*parsed.library));

		// Every id, present and inside the executable's image, as the kit requires of each.
		const auto imageSize = folder.exe->headers().sizeOfImage;
		const auto used = UsedIds(folder.runtime);
		std::vector<std::string> missing;
		std::vector<std::string> outside;
		// The loop runs to the end rather than stopping at the first bad id, so the report can
		// list them all. Offsets count from 0, so one equal to the image size is already outside:
		// with an image of 4096 bytes, 4095 passes and 4096 does not.
		for (const auto& [id, what] : used) {
			const auto offset = folder.library->Find(id);
			if (!offset) {
				missing.push_back(fmt::format("{} ({})", id, what));
			} else if (*offset >= imageSize) {
				outside.push_back(fmt::format("{} ({}) at {}", id, what, *offset));
			}
		}
		if (missing.empty() && outside.empty()) {
			diagnosis.Pass("address ids", fmt::format("all {} ids Tarsivel uses are present and inside SkyrimSE.exe's image of {} bytes",
											  used.size(), imageSize));
			return;
		}
		std::vector<std::string> parts;
		if (!missing.empty())
			parts.push_back(fmt::format("missing: {}", fmt::join(missing, ", ")));
		if (!outside.empty())
			parts.push_back(fmt::format("outside SkyrimSE.exe's image of {} bytes: {}", imageSize, fmt::join(outside, ", ")));
		// The text lists both kinds, but there is one remedy and missing ids decide it. With two
		// missing and one outside, it says to install the right library and names the first
		// missing id; reinstalling is advised only when none is missing.
		diagnosis.Fail("address ids", fmt::format("{}", fmt::join(parts, "; ")),
			!missing.empty() ? fmt::format("{}: the one installed lacks {} that Tarsivel needs ({})", install,
								   missing.size() == 1 ? "an id" : "ids", missing.front())
							 : fmt::format("{}: the one installed places {} outside SkyrimSE.exe ({})", reinstall,
								   outside.size() == 1 ? "an id" : "ids", outside.front()));
	}
}
