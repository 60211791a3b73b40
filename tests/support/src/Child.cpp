// Child processes for tests: what is the same on every system (the sandbox's files, reading
// back what a child left); starting and waiting for one is in os/<system>/Child.cpp.
#include "support/Child.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ChildParts.h"

namespace support
{
	namespace fs = std::filesystem;

	// The error_code overload keeps a folder that cannot be removed from throwing out of the
	// destructor, which would end the test program.
	TempDir::~TempDir()
	{
		std::error_code error;
		fs::remove_all(_path, error);
	}

	// The old working directory is read in the initialiser list, before the change, so the
	// destructor has a place to return to.
	ScopedCurrentPath::ScopedCurrentPath(const fs::path& path) :
		_previous(fs::current_path())
	{
		fs::current_path(path);
	}

	ScopedCurrentPath::~ScopedCurrentPath()
	{
		std::error_code error;
		fs::current_path(_previous, error);
	}

	// A file that cannot be opened reads as an empty string, not an error; Collect relies on this
	// when a run showed no message box and so left no boxes file.
	std::string ReadFile(const fs::path& path)
	{
		std::ifstream file{ path, std::ios::binary };
		std::ostringstream text;
		text << file.rdbuf();
		return text.str();
	}

	void WriteFile(const fs::path& path, std::string_view bytes)
	{
		// An ofstream does not create folders, so missing parents are made first.
		fs::create_directories(path.parent_path());
		std::ofstream file{ path, std::ios::binary | std::ios::trunc };
		file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	}

	fs::path SimPath() { return TARSIVEL_SIM_PATH; }

	fs::path PluginPath() { return TARSIVEL_PLUGIN_PATH; }

	fs::path Sandbox::LogFile() const
	{
		// A GOG game logs in a folder of its own; a run leaves one or the other.
		const auto steam = Documents() / "My Games" / "Skyrim Special Edition" / "SKSE" / "Tarsivel.log";
		const auto gog = Documents() / "My Games" / "Skyrim Special Edition GOG" / "SKSE" / "Tarsivel.log";
		std::error_code error;
		// The GOG log is chosen only when it exists and the Steam one does not. With neither
		// present the Steam path comes back, so callers must still check that the file exists.
		return !fs::exists(steam, error) && fs::exists(gog, error) ? gog : steam;
	}

	// A run without a log and a run with an empty log both give an empty list; look at `log`
	// itself to tell them apart.
	std::vector<std::string> ChildResult::LogLines() const
	{
		std::vector<std::string> lines;
		if (!log)
			return lines;
		std::istringstream text{ *log };
		for (std::string line; std::getline(text, line);) {
			if (line.ends_with('\r'))  // spdlog ends lines the Windows way there
				line.pop_back();
			lines.push_back(line);
		}
		return lines;
	}

	std::string ChildResult::Describe() const
	{
		std::ostringstream text;
		text << "exit code " << exitCode << (signal ? " signal " + std::to_string(signal) : "") << "\n--- stdout\n"
		     << out << "--- stderr\n" << err << "--- message boxes\n";
		for (const auto& box : boxes)
			text << box.caption << ": " << box.text << '\n';
		text << "--- log" << (log ? "\n" + *log : " (none)\n");
		return text.str();
	}

	namespace detail
	{
		fs::path OutPath(const Sandbox& sandbox) { return sandbox.root.path() / "stdout.txt"; }
		fs::path ErrPath(const Sandbox& sandbox) { return sandbox.root.path() / "stderr.txt"; }
		fs::path BoxPath(const Sandbox& sandbox) { return sandbox.root.path() / "boxes.txt"; }

		// Must run before the child starts: Collect reads whatever lies at these paths, so a file
		// left by an earlier run in the same sandbox would pass for this run's output.
		void Prepare(const Sandbox& sandbox)
		{
			fs::create_directories(sandbox.GameDir());
			if (sandbox.withDocuments)
				fs::create_directories(sandbox.Documents());
			for (const auto& path : { OutPath(sandbox), ErrPath(sandbox), BoxPath(sandbox) })
				fs::remove(path);
			std::error_code error;
			fs::remove(sandbox.LogFile(), error);
		}

		// `result` arrives with the exit code or signal already set by the caller; this adds the
		// text the child left. Call it only once the child has ended, or the files may be
		// incomplete.
		ChildResult Collect(const Sandbox& sandbox, ChildResult result)
		{
			result.out = ReadFile(OutPath(sandbox));
			result.err = ReadFile(ErrPath(sandbox));
			std::istringstream boxes{ ReadFile(BoxPath(sandbox)) };
			for (std::string line; std::getline(boxes, line);) {
				if (line.ends_with('\r'))
					line.pop_back();
				// Splits at the first ": ", so "Error: file: missing" gives the caption "Error"
				// and the text "file: missing". A line without the separator becomes text with an
				// empty caption.
				const auto colon = line.find(": ");
				result.boxes.push_back(colon == std::string::npos ?
				                           MessageBoxRecord{ "", line } :
				                           MessageBoxRecord{ line.substr(0, colon), line.substr(colon + 2) });
			}
			// Without a log file `log` stays unset, which Describe prints as "(none)".
			if (fs::exists(sandbox.LogFile()))
				result.log = ReadFile(sandbox.LogFile());
			return result;
		}
	}

	ChildResult RunSim(Sandbox& sandbox, const std::vector<std::string>& args)
	{
		// Without documents the folder is named all the same and never made, so the plug-in
		// finds none instead of the user's own.
		std::vector<std::string> argv{ SimPath().string(), "--game-dir", sandbox.GameDir().string(),
			"--plugin", PluginPath().string() };
		if (sandbox.namesDocuments) {
			argv.push_back("--documents");
			argv.push_back(sandbox.Documents().string());
		}
		if (sandbox.ini) {
			// The INI text goes into the sandbox root, outside any folder the game is told about,
			// and reaches the game only through --ini.
			const auto ini = sandbox.root.path() / "Tarsivel.ini";
			WriteFile(ini, *sandbox.ini);
			argv.push_back("--ini");
			argv.push_back(ini.string());
		}
		// The caller's arguments come last, after the ones built here.
		argv.insert(argv.end(), args.begin(), args.end());
		return RunProgram(sandbox, argv);
	}

	// The sandbox lives only for this call. The result holds the text of its files, not their
	// paths, so it stays usable afterwards.
	ChildResult RunSim(const std::vector<std::string>& args)
	{
		Sandbox sandbox;
		return RunSim(sandbox, args);
	}

#ifndef _WIN32
	// As with RunSim, for callers that need nothing from the sandbox after the run.
	ChildResult RunForked(const std::function<void()>& body)
	{
		Sandbox sandbox;
		return RunForked(sandbox, body);
	}
#endif
}
