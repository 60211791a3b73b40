// The loader's sequence: Documents, game folder, game boot, the plug-in loaded as the runtime's
// script extender loads it, messages.
#include "host/Run.h"

#include <cstring>
#include <system_error>

#include "host/DebugOutput.h"
#include "host/Game.h"
#include "host/GameExit.h"
#include "host/Plugin.h"
#include "host/Services.h"
#include "host/System.h"
#include "sim/AddressData.h"

namespace host
{
	namespace fs = std::filesystem;

	namespace
	{
		// Empty when no folder could be made; the reason is then already on err, so Run only has
		// to return its exit code.
		std::optional<fs::path> MakeGameDir(const Options& options, std::ostream& err)
		{
			std::error_code error;
			if (options.gameDir) {
				fs::create_directories(*options.gameDir, error);
				if (error) {
					err << "tarsivel-sim: cannot create " << options.gameDir->string() << ": " << error.message() << '\n';
					return std::nullopt;
				}
				// Made absolute because Run later enters this folder: "sim" given in /work must
				// stay /work/sim, not turn into /work/sim/sim.
				return fs::absolute(*options.gameDir);
			}
			auto folder = MakeTempFolder("tarsivel-sim");
			if (!folder)
				err << "tarsivel-sim: cannot create a temporary game folder\n";
			return folder;
		}

		// Copies `file` to <gameDir>/Data/SKSE/Plugins/<name>.
		bool InstallPluginFile(const fs::path& file, const fs::path& gameDir, const std::string& name, std::ostream& err)
		{
			const auto plugins = gameDir / "Data" / "SKSE" / "Plugins";
			std::error_code error;
			// Named in words: a copy would say "Invalid argument" of a folder and wait forever on a pipe.
			const auto type = fs::status(file, error).type();
			// The status follows symbolic links, so a link to a plain file installs like the file
			// itself.
			if (type != fs::file_type::regular) {
				// A missing file may set `error` too, so not_found is asked first; otherwise it
				// could be reported as unreadable.
				err << "tarsivel-sim: cannot install " << file.string() << ": "
					<< (type == fs::file_type::not_found ? "it does not exist"
						: type == fs::file_type::directory ? "it is a folder"
						: error                             ? "it cannot be read (" + error.message() + ")"
						                                    : "it is not a plain file") << '\n';
				return false;
			}
			fs::create_directories(plugins, error);
			// A game folder used before may hold an earlier copy, which copy_file would refuse to
			// replace without overwrite_existing. The check below serves both steps, since the
			// copy is skipped when the folders could not be made.
			if (!error)
				fs::copy_file(file, plugins / name, fs::copy_options::overwrite_existing, error);
			if (error) {
				err << "tarsivel-sim: cannot install " << file.string() << ": " << error.message() << '\n';
				return false;
			}
			return true;
		}
	}

	namespace
	{
		// Whether the plug-in's load ran, and what it answered; when it did not, the exit code.
		struct LoadOutcome
		{
			bool called{ false };
			bool result{ false };
			int exitCode{ kExitOk };
		};

		// A fatal report in the plug-in ends the process at once, without flushing: what the
		// loader has written must be out before each call into the plug-in.
		void FlushBeforePlugin(std::ostream& out, std::ostream& err)
		{
			out.flush();
			err.flush();
		}

		// The 1.5.97 loader: the library is loaded first, then asked.
		LoadOutcome QueryAndLoad(const fs::path& path, const ServiceOptions& services, std::ostream& out, std::ostream& err)
		{
			const auto loaded = OpenPlugin(path, true);
			if (!loaded.plugin) {
				err << "tarsivel-sim: " << loaded.error << '\n';
				return { false, false, kExitSetup };
			}
			// Fills the process-wide interface the query receives and empties the listener list.
			// It has to come before the query: run later, it would drop any listener the plug-in
			// registered there.
			InitServices(services);

			// The name starts null, so a query that answers true without filling it in is told
			// apart below.
			SKSE::PluginInfo info{ SKSE::PluginInfo::kVersion, 0, nullptr, 0, 0 };
			FlushBeforePlugin(out, err);
			if (!loaded.plugin->query(GetQueryInterface(), &info)) {
				// The two refusals here set `called` to false, so Run stops and sends no messages
				// to a plug-in whose load never ran.
				out << "[host] query: refused\n";
				out.flush();
				err << "tarsivel-sim: the plug-in refused to run on this game: its query answered false (its log says why)\n";
				return { false, false, kExitSetup };
			}
			if (!info.name) {
				out << "[host] query: disabled, no name specified\n";
				out.flush();
				err << "tarsivel-sim: the loader disabled the plug-in: its query gave no name\n";
				return { false, false, kExitSetup };
			}
			out << "[host] query: accepted " << info.name << " version " << info.version << '\n';
			FlushBeforePlugin(out, err);
			const bool result = loaded.plugin->load(GetLoadInterface());
			out << "[host] load: " << (result ? "true" : "false") << '\n';
			return { true, result, kExitOk };
		}

		// The 1.6.x and 1.7.x loaders: the version record decides before the library is loaded.
		LoadOutcome LoadByVersionData(const fs::path& path, LoaderEra era, const ServiceOptions& services, const fs::path& gameDir,
			std::ostream& out, std::ostream& err)
		{
			const auto name = path.filename().string();
			// Three results: an unreadable file is an error of its own, a readable one without a
			// record is refused as "no version data", and a record goes on to CheckVersionData.
			const auto read = ReadVersionData(path);
			if (!read.readable) {
				err << "tarsivel-sim: " << read.error << '\n';
				return { false, false, kExitSetup };
			}
			// Puts the same reason on both streams. `out` is flushed before `err` is written, so
			// the two lines keep their order when both end in one place.
			const auto refuse = [&](const std::string& why) {
				out << "[host] " << name << ": " << why << '\n';
				out.flush();
				err << "tarsivel-sim: the loader did not load the plug-in: " << why << '\n';
				return LoadOutcome{ false, false, kExitSetup };
			};
			if (!read.data)
				return refuse("no version data");
			// An empty answer means the record is accepted; other text is the reason passed to
			// refuse.
			if (const auto why = CheckVersionData(*read.data, era, { services.runtime, services.skseVersion, gameDir }); !why.empty())
				return refuse(why);

			const auto& data = *read.data;
			// A name that fills its whole field has no terminator, so the length is capped at the
			// field's size.
			const std::string pluginName{ data.pluginName, ::strnlen(data.pluginName, sizeof(data.pluginName)) };
			out << "[host] version data: accepted " << pluginName << " version "
				<< REL::GameVersion::Unpack(data.pluginVersion).Joined('.') << '\n';
			const auto loaded = OpenPlugin(path, false);
			if (!loaded.plugin) {
				err << "tarsivel-sim: " << loaded.error << '\n';
				return { false, false, kExitSetup };
			}
			// After the library is open and before its load, which may register listeners at once;
			// the reset in InitServices would discard them if it came later.
			InitServices(services);
			FlushBeforePlugin(out, err);
			const bool result = loaded.plugin->load(GetLoadInterface());
			out << "[host] load: " << (result ? "true" : "false") << '\n';
			return { true, result, kExitOk };
		}
	}

	// Failures before the plug-in's load has run return kExitSetup. After it, hooks.ready decides
	// the exit code when it is set, and otherwise the load's own answer does.
	int Run(const Options& options, const fs::path& program, std::ostream& out, std::ostream& err, const RunHooks& hooks)
	{
		ClassifyFatalReports();
		const auto gameDir = MakeGameDir(options, err);
		if (!gameDir)
			return kExitSetup;
		// Before anything asks for the Documents folder. Without one named, the game folder's
		// own: the plug-in cannot start without a folder for its log, and the user's home is
		// not the tool's to write in.
		auto documents = options.documents;
		if (!documents && !DocumentsFolderNamed()) {
			documents = *gameDir / "Documents";
			std::error_code error;
			fs::create_directories(*documents, error);
			if (error) {
				err << "tarsivel-sim: cannot create " << documents->string() << ": " << error.message() << '\n';
				return kExitSetup;
			}
		}
		// `documents` is empty here only when a Documents folder is already named and the options
		// give none; that folder then stays in force.
		if (documents && !PointDocumentsAt(*documents)) {
			err << "tarsivel-sim: cannot point Documents at " << documents->string() << '\n';
			return kExitSetup;
		}
		if (options.ini && !InstallPluginFile(*options.ini, *gameDir, "Tarsivel.ini", err))
			return kExitSetup;

		// The game is asked to write address data only when the options want it and supply no
		// file; a supplied file is copied in after the boot instead.
		const auto game = BootGame(options.runtime, *gameDir, options.writeAddressData && !options.addressData, options.sites);
		if (!game.module) {
			err << "tarsivel-sim: cannot boot the game: " << game.error << '\n';
			return kExitSetup;
		}
		const auto addressFile = sim::AddressFileName(options.runtime);
		if (options.writeAddressData && options.addressData &&
			!InstallPluginFile(*options.addressData, *gameDir, addressFile, err))
			return kExitSetup;
		// Without this, a run meant to have no address data would find the file an earlier run
		// left in the same folder.
		if (!options.writeAddressData) {
			// A game folder used before may still hold one.
			std::error_code ignored;
			fs::remove(*gameDir / "Data" / "SKSE" / "Plugins" / addressFile, ignored);
		}
		const auto era = LoaderEraOf(options.runtime);
		const ServiceOptions services{ options.runtime, options.editor, options.refuseListeners, options.offerBranchPool,
			options.branchPoolSize, game.module->base, game.module->size, ScriptExtenderVersion(era) };
		out << "[host] game " << options.runtime.Joined('.') << " in " << gameDir->string() << '\n';
		if (documents && !options.documents)
			out << "[host] Documents in " << documents->string() << " (no Documents folder is named)\n";
		// The caller's chance to act on the booted game before the plug-in's library is opened;
		// answering false ends the run.
		if (hooks.booted && !hooks.booted())
			return kExitSetup;

		// Resolved before the working folder changes below: "build/My.so" given in /work must stay
		// /work/build/My.so. With no plug-in named, the one beside the program is taken.
		const auto pluginPath = fs::absolute(options.plugin ? *options.plugin : program.parent_path() / PluginFileName());
		std::error_code error;
		// From here on, relative paths the plug-in opens, such as Data/SKSE/Plugins/Tarsivel.ini,
		// resolve inside the game folder.
		fs::current_path(*gameDir, error);
		if (error) {
			err << "tarsivel-sim: cannot enter " << gameDir->string() << ": " << error.message() << '\n';
			return kExitSetup;
		}

		// Set before the library is opened, so that code run while it loads already gets this
		// answer.
		SetDebuggerAttached(options.debugger);
		const auto flush = [&] { FlushBeforePlugin(out, err); };
		// Opening a library runs its constructors, so the output goes out before either loader is
		// entered, not just before query and load.
		flush();
		const auto installed = era == LoaderEra::kQueryAndLoad ?
			QueryAndLoad(pluginPath, services, out, err) :
			LoadByVersionData(pluginPath, era, services, *gameDir, out, err);
		// Ends the run only when load was never called. A load that ran and answered false goes
		// on: the messages are still dispatched, and the false is reported at the end.
		if (!installed.called)
			return installed.exitCode;

		// The requested messages go out in the order given, with kDataLoaded after them. The count
		// is read after Dispatch, so it includes listeners registered while the message was being
		// handled.
		for (const auto type : options.messages) {
			flush();
			Dispatch(type);
			out << "[host] message " << type << " delivered to " << ListenerCount() << " listener(s)\n";
		}
		flush();
		Dispatch(SKSE::MessagingInterface::kDataLoaded);
		out << "[host] message " << SKSE::MessagingInterface::kDataLoaded << " delivered to " << ListenerCount() << " listener(s)\n";
		out.flush();
		// The hook receives the load's answer and its return value becomes the exit code; the
		// refusal message below is then not printed.
		if (hooks.ready)
			return hooks.ready(installed.result);
		if (!installed.result) {
			err << "tarsivel-sim: the plug-in refused to run: its load answered false (its log says why)\n";
			return kExitSetup;
		}
		return kExitOk;
	}
}
