// The doctor's order of checks, and the first two: the game and its script extender.
#include "Diagnosis.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "HookSites.h"
#include "Steps.h"
#include "host/Plugin.h"

namespace doctor
{
	namespace detail
	{
		namespace
		{
			// The file's version resource, or why it cannot be read (then `error` is set).
			struct ReadProgram
			{
				// Both fields empty is a third outcome: the file was read but has no version
				// resource. CheckScriptExtender() lets that pass, while CheckGame() treats the
				// same case in the game's own file as unreadable.
				std::optional<pe::FileVersion> version;
				std::string error;
			};
			ReadProgram ReadProgramVersion(const fs::path& path)
			{
				pe::FileSource file{ path };
				if (!file.good())
					return { std::nullopt, "it cannot be opened" };
				auto opened = pe::Image::Open(file);
				if (!opened.image)
					return { std::nullopt, opened.error };
				auto version = opened.image->ReadVersion();
				return { version.file, version.error };
			}

			std::string EraText(const REL::GameVersion& runtime)
			{
				// The newest era leaves the switch and shares the return below, so the function
				// returns a text on every path.
				switch (REL::EraOf(runtime)) {
				case REL::Era::kSE:
					return "Special Edition (1.5): the SE address ids, version-*.bin";
				case REL::Era::kAEBefore629:
					return "Anniversary Edition before 1.6.629: the AE address ids, versionlib-*.bin, the earlier layouts";
				case REL::Era::kAE629:
					return "Anniversary Edition, 1.6.629 or later: the AE address ids, versionlib-*.bin, the later layouts";
				case REL::Era::k17:
					break;
				}
				return "1.7 or later: the AE address ids and later layouts, the dense address library (format 5)";
			}

			std::string ExtenderEraText(host::LoaderEra era, const std::string& version)
			{
				switch (era) {
				case host::LoaderEra::kQueryAndLoad:
					return fmt::format("script extender {} loads each plug-in and asks its query; it never reads the version record",
						version);
				case host::LoaderEra::kVersionData:
					return fmt::format("script extender {} reads each plug-in's version record from its file before loading it",
						version);
				case host::LoaderEra::kVersionDataV5:
					break;
				}
				return fmt::format(
					"script extender {} reads each plug-in's version record from its file before loading it, and refuses a plug-in "
					"of the address library that does not declare its format 5",
					version);
			}

			// The runtime DLLs of other game versions beside the loader.
			std::vector<std::string> OtherRuntimeDlls(const fs::path& root, const std::string& wanted)
			{
				std::vector<std::string> names;
				std::error_code error;
				// The error_code forms do not throw. A folder that cannot be listed gives an empty
				// list, and an error on the way ends the loop with the names found so far.
				for (fs::directory_iterator it{ root, error }, end; !error && it != end; it.increment(error)) {
					const auto name = it->path().filename().string();
					if (name.starts_with("skse64_1_") && name.ends_with(".dll") && name != wanted)
						names.push_back(name);
				}
				// Directory order is unspecified, so sorting keeps the report the same from run to
				// run.
				std::sort(names.begin(), names.end());
				return names;
			}
		}

		fs::path PluginsFile(const Folder& folder, const std::string& name)
		{
			return folder.root / "Data" / "SKSE" / "Plugins" / name;
		}

		// The fourth number is dropped: it tells the store, not the game's version, so 1.6.1170.1
		// reads as 1.6.1170.
		std::string Short(const REL::GameVersion& version)
		{
			return fmt::format("{}.{}.{}", version.major, version.minor, version.build);
		}

		std::string Plural(std::size_t count, const char* word)
		{
			return fmt::format("{} {}{}", count, word, count == 1 ? "" : "s");
		}

		// A player may give the game's executable, or a folder inside the game's (Data, or
		// Data/SKSE/Plugins where the plug-in lies): the folder to give instead, or nothing.
		std::string GameFolderHint(const fs::path& given)
		{
			std::error_code error;
			auto path = fs::absolute(given, error);
			if (error)
				return {};
			if (fs::is_regular_file(path, error))
				return path.filename() == "SkyrimSE.exe" ?
					fmt::format("; give the folder that holds it: {}", path.parent_path().string()) : std::string{};
			// Three steps up are enough for the deepest folder expected: from
			// Game/Data/SKSE/Plugins they try SKSE, Data and then Game. has_relative_path() ends
			// the climb early at the root of the drive.
			for (int up = 0; up < 3 && path.has_relative_path(); ++up) {
				path = path.parent_path();
				if (fs::is_regular_file(path / "SkyrimSE.exe", error))
					return fmt::format("; the game folder is {}", path.string());
			}
			return {};
		}

		// False means that the game could not be read and `unreadable` says why. True means only
		// that the later checks have something to work on, not that this check passed.
		bool CheckGame(Folder& folder, Diagnosis& diagnosis)
		{
			std::error_code error;
			const auto exe = folder.root / "SkyrimSE.exe";
			if (!fs::is_directory(folder.root, error)) {
				// The empty `why` leaves the verdict's reason unset. `unreadable` alone then makes
				// Loads() false, and Doctor() turns it into its own exit status.
				diagnosis.Fail("game", fmt::format("{} is not a folder", folder.root.string()), {});
				diagnosis.unreadable = fmt::format("{} is not a game folder: it is not a folder{}", folder.root.string(),
					GameFolderHint(folder.root));
				return false;
			}
			if (!fs::is_regular_file(exe, error)) {
				diagnosis.Fail("game", "no SkyrimSE.exe", {});
				diagnosis.unreadable = fmt::format("{} is not a game folder: it holds no SkyrimSE.exe{}", folder.root.string(),
					GameFolderHint(folder.root));
				return false;
			}
			const auto unreadable = [&](const std::string& why) {
				diagnosis.Fail("game", fmt::format("SkyrimSE.exe cannot be read: {}", why), {});
				diagnosis.unreadable = fmt::format("{} cannot be read: {}", exe.string(), why);
				return false;
			};
			// The file and the image opened from it are kept in the Folder rather than in locals,
			// because Diagnose() hands that record on to the later checks.
			folder.exeFile = std::make_unique<pe::FileSource>(exe);
			if (!folder.exeFile->good())
				return unreadable("it cannot be opened");
			auto opened = pe::Image::Open(*folder.exeFile);
			if (!opened.image)
				return unreadable(opened.error);
			folder.exe.emplace(std::move(*opened.image));
			const auto version = folder.exe->ReadVersion();
			if (!version.error.empty())
				return unreadable(version.error);
			if (!version.file)
				return unreadable("it has no version resource, so its game version cannot be told");

			const bool steam = fs::exists(folder.root / "steam_api64.dll", error);
			// The first three numbers come from the version resource, the fourth from the store: 0
			// for Steam, 1 for GOG. A file version of 1.6.1170.0 without steam_api64.dll beside it
			// becomes runtime 1.6.1170.1.
			folder.runtime = { version.file->major, version.file->minor, version.file->build, steam ? std::uint16_t{ 0 } : std::uint16_t{ 1 } };
			diagnosis.runtime = folder.runtime.Joined('.');
			diagnosis.Pass("game", fmt::format("SkyrimSE.exe, file version {} (its version resource)", version.file->Text()));
			diagnosis.Pass("store", steam ? "Steam: steam_api64.dll is beside the game; the log goes to Documents/My Games/Skyrim "
											"Special Edition/SKSE/Tarsivel.log"
										  : "GOG: no steam_api64.dll beside the game; the log goes to Documents/My Games/Skyrim "
											"Special Edition GOG/SKSE/Tarsivel.log");
			const auto short_ = Short(folder.runtime);
			if (!REL::IsSupported(folder.runtime)) {
				diagnosis.Fail("era", fmt::format("{} is older than 1.5.97, the oldest runtime Tarsivel supports", short_),
					fmt::format("update the game: Tarsivel needs runtime 1.5.97 or later, and this is {}", short_));
				// The reason is already set, so the verdict is a refusal, but the remaining checks
				// still run and the report shows what else is wrong.
				return true;
			}
			const auto column = Hooks::SiteColumnOf(folder.runtime);
			// The first site's flag decides the wording for the whole column; the other sites'
			// flags are not looked at here.
			const bool confirmed = Hooks::kSites[0].columns[static_cast<std::size_t>(column)].confirmed;
			const auto era = fmt::format("{}: {}{}", short_, EraText(folder.runtime),
				confirmed ? "; the hook sites' offsets are confirmed for it"
						  : "; the hook sites' offsets are not confirmed for it, so a site not at its offset is searched for");
			// A runtime newer than the newest known is only a warning. It sets no reason, so the
			// game can still pass.
			if (REL::IsNewerThanKnown(folder.runtime))
				diagnosis.Warn("era", fmt::format("{}; newer than {}, the newest runtime known here", era, Short(REL::kNewestKnownRuntime)));
			else
				diagnosis.Pass("era", era);
			return true;
		}

		void CheckScriptExtender(Folder& folder, Diagnosis& diagnosis)
		{
			const auto short_ = Short(folder.runtime);
			const auto era = host::LoaderEraOf(folder.runtime);
			// The version expected for this era is set first and replaced below when the loader's
			// own resource gives one. The last check therefore has a version to name even when the
			// loader is missing.
			folder.skseVersion = host::ScriptExtenderVersion(era);
			std::error_code error;
			const auto loader = folder.root / "skse64_loader.exe";
			if (!fs::is_regular_file(loader, error)) {
				diagnosis.Fail("script extender", "no skse64_loader.exe: the script extender is not installed",
					fmt::format("install the script extender (skse64_loader.exe) for {}", short_));
			} else {
				const auto read = ReadProgramVersion(loader);
				if (!read.error.empty()) {
					diagnosis.Fail("script extender", fmt::format("skse64_loader.exe cannot be read: {}", read.error), {});
					diagnosis.unreadable = fmt::format("{} cannot be read: {}", loader.string(), read.error);
					return;
				}
				if (read.version) {
					// The version is packed with 0 as its fourth number and unpacked again for the
					// last check's text.
					folder.skseVersion = REL::GameVersion{ read.version->major, read.version->minor, read.version->build, 0 }.Pack();
					diagnosis.Pass("script extender", fmt::format("skse64_loader.exe, version {}.{}.{} (its version resource)",
														  read.version->major, read.version->minor, read.version->build));
				} else {
					diagnosis.Pass("script extender", "skse64_loader.exe (it has no version resource)");
				}
			}

			// The name holds the runtime's first three numbers, so 1.5.97 looks for
			// skse64_1_5_97.dll, whichever store the game is from.
			const auto dll = fmt::format("skse64_{}_{}_{}.dll", folder.runtime.major, folder.runtime.minor, folder.runtime.build);
			if (fs::is_regular_file(folder.root / dll, error)) {
				diagnosis.Pass("extender runtime", fmt::format("{}, the script extender's build for {}", dll, short_));
			} else {
				const auto others = OtherRuntimeDlls(folder.root, dll);
				// DLLs for other runtimes tell an outdated extender from one with no build at all.
				// When the loader was missing too, its reason stays the verdict, since Fail()
				// keeps the first.
				diagnosis.Fail("extender runtime",
					others.empty() ? fmt::format("no {}: the script extender has no build for {} here", dll, short_)
								   : fmt::format("no {}: the script extender installed is built for another runtime ({})", dll,
										 fmt::join(others, ", ")),
					fmt::format("update the script extender to the build for {}", short_));
			}
			// This line informs and cannot fail. It is left out only when the loader was
			// unreadable and the function returned early.
			diagnosis.Pass("extender era", ExtenderEraText(era, Short(REL::GameVersion::Unpack(folder.skseVersion))));
		}
	}

	std::string_view StatusText(Status status) noexcept
	{
		switch (status) {
		case Status::kOk:
			return "ok";
		case Status::kWarn:
			return "warn";
		case Status::kFail:
			break;
		}
		return "FAIL";
	}

	void Diagnosis::Pass(std::string name, std::string detail)
	{
		checks.push_back({ std::move(name), Status::kOk, std::move(detail) });
	}

	void Diagnosis::Warn(std::string name, std::string detail)
	{
		checks.push_back({ std::move(name), Status::kWarn, std::move(detail) });
	}

	// Later failures are listed but do not replace the reason, so the order of calls in Diagnose()
	// decides the verdict. With an unsupported runtime and no loader, the player is told to update
	// the game first. An empty `why` leaves the place open for the next failure.
	void Diagnosis::Fail(std::string name, std::string detail, std::string why)
	{
		checks.push_back({ std::move(name), Status::kFail, std::move(detail) });
		if (reason.empty())
			reason = std::move(why);
	}

	// The order matters: CheckGame() sets the runtime that CheckScriptExtender() reads, and the
	// same record goes through all the checks. It stops early on an unreadable game or loader, or
	// when CheckPlugin() returns false, and the lines gathered so far are still returned.
	Diagnosis Diagnose(const std::filesystem::path& folder)
	{
		Diagnosis diagnosis;
		// The record lives only for this call. The returned Diagnosis holds its own strings and
		// numbers and nothing that points into the record or the open executable.
		detail::Folder record;
		record.root = folder;
		if (!detail::CheckGame(record, diagnosis))
			return diagnosis;
		detail::CheckScriptExtender(record, diagnosis);
		if (!diagnosis.unreadable.empty())
			return diagnosis;
		detail::CheckAddressLibrary(record, diagnosis);
		if (!detail::CheckPlugin(record, diagnosis))
			return diagnosis;
		detail::CheckSettings(record, diagnosis);
		detail::CheckSites(record, diagnosis);
		return diagnosis;
	}
}
