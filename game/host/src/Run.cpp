// The loader's sequence: Documents, game folder, game boot, plug-in query and load, messages.
#include "host/Run.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "host/Game.h"
#include "host/Plugin.h"
#include "host/Services.h"

namespace host
{
	namespace fs = std::filesystem;

	namespace
	{
		std::optional<fs::path> MakeGameDir(const Options& options, std::ostream& err)
		{
			std::error_code error;
			if (options.gameDir) {
				fs::create_directories(*options.gameDir, error);
				if (error) {
					err << "tarsivel-sim: cannot create " << options.gameDir->string() << ": " << error.message() << '\n';
					return std::nullopt;
				}
				return fs::absolute(*options.gameDir);
			}
			auto pattern = (fs::temp_directory_path(error) / "tarsivel-sim-XXXXXX").string();
			if (!::mkdtemp(pattern.data())) {
				err << "tarsivel-sim: cannot create a temporary game folder\n";
				return std::nullopt;
			}
			return fs::path{ pattern };
		}

		// Copies `file` to <gameDir>/Data/SKSE/Plugins/<name>.
		bool InstallPluginFile(const fs::path& file, const fs::path& gameDir, const std::string& name, std::ostream& err)
		{
			const auto plugins = gameDir / "Data" / "SKSE" / "Plugins";
			std::error_code error;
			// Named in words: a copy would say "Invalid argument" of a folder and wait forever on a pipe.
			const auto type = fs::status(file, error).type();
			if (type != fs::file_type::regular) {
				err << "tarsivel-sim: cannot install " << file.string() << ": "
					<< (type == fs::file_type::not_found ? "it does not exist"
						: type == fs::file_type::directory ? "it is a folder"
						: error                             ? "it cannot be read (" + error.message() + ")"
						                                    : "it is not a plain file") << '\n';
				return false;
			}
			fs::create_directories(plugins, error);
			if (!error)
				fs::copy_file(file, plugins / name, fs::copy_options::overwrite_existing, error);
			if (error) {
				err << "tarsivel-sim: cannot install " << file.string() << ": " << error.message() << '\n';
				return false;
			}
			return true;
		}
	}

	int Run(const Options& options, const fs::path& program, std::ostream& out, std::ostream& err, const RunHooks& hooks)
	{
		// Before anything asks for the Documents folder.
		if (options.documents)
			::setenv("XDG_DOCUMENTS_DIR", fs::absolute(*options.documents).c_str(), 1);

		const auto gameDir = MakeGameDir(options, err);
		if (!gameDir)
			return kExitSetup;
		if (options.ini && !InstallPluginFile(*options.ini, *gameDir, "Tarsivel.ini", err))
			return kExitSetup;

		const auto game = BootGame(options.runtime, *gameDir, options.writeAddressData && !options.addressData, options.otherSite);
		if (!game.module) {
			err << "tarsivel-sim: cannot boot the game: " << game.error << '\n';
			return kExitSetup;
		}
		const auto addressFile = "version-" + options.runtime.Joined('-') + ".bin";
		if (options.writeAddressData && options.addressData &&
			!InstallPluginFile(*options.addressData, *gameDir, addressFile, err))
			return kExitSetup;
		if (!options.writeAddressData) {
			// A game folder used before may still hold one.
			std::error_code ignored;
			fs::remove(*gameDir / "Data" / "SKSE" / "Plugins" / addressFile, ignored);
		}
		const ServiceOptions services{ options.runtime, options.editor, options.refuseListeners,
			options.offerBranchPool, options.branchPoolSize, game.module->base, game.module->size };
		out << "[host] game " << options.runtime.Joined('.') << " in " << gameDir->string() << '\n';
		if (hooks.booted && !hooks.booted())
			return kExitSetup;

		const auto pluginPath = fs::absolute(options.plugin ? *options.plugin : program.parent_path() / "Tarsivel.so");
		std::error_code error;
		fs::current_path(*gameDir, error);
		if (error) {
			err << "tarsivel-sim: cannot enter " << gameDir->string() << ": " << error.message() << '\n';
			return kExitSetup;
		}

		const auto loaded = OpenPlugin(pluginPath);
		if (!loaded.plugin) {
			err << "tarsivel-sim: " << loaded.error << '\n';
			return kExitSetup;
		}
		InitServices(services);

		// A fatal report in the plug-in ends the process at once, without flushing: what the
		// loader has written must be out before each call into the plug-in.
		const auto flush = [&] {
			out.flush();
			err.flush();
		};
		SKSE::PluginInfo info{ SKSE::PluginInfo::kVersion, nullptr, 0 };
		flush();
		const bool accepted = loaded.plugin->query(GetQueryInterface(), &info);
		if (!accepted) {
			out << "[host] query: refused\n";
			out.flush();
			return kExitOk;
		}
		out << "[host] query: accepted " << (info.name ? info.name : "(unnamed)") << " version " << info.version << '\n';

		flush();
		const bool installed = loaded.plugin->load(GetLoadInterface());
		out << "[host] load: " << (installed ? "true" : "false") << '\n';

		for (const auto type : options.messages) {
			flush();
			Dispatch(type);
			out << "[host] message " << type << " delivered to " << ListenerCount() << " listener(s)\n";
		}
		flush();
		Dispatch(SKSE::MessagingInterface::kDataLoaded);
		out << "[host] message " << SKSE::MessagingInterface::kDataLoaded << " delivered to " << ListenerCount() << " listener(s)\n";
		out.flush();
		return hooks.ready ? hooks.ready(installed) : kExitOk;
	}
}
