// Child processes for tests: fork, redirect, wait, collect.
#include "support/Child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace support
{
	namespace fs = std::filesystem;

	TempDir::TempDir()
	{
		auto pattern = (fs::temp_directory_path() / "tarsivel-test-XXXXXX").string();
		if (!::mkdtemp(pattern.data()))
			throw std::runtime_error("mkdtemp failed");
		_path = pattern;
	}

	TempDir::~TempDir()
	{
		std::error_code error;
		fs::remove_all(_path, error);
	}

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

	std::string ReadFile(const fs::path& path)
	{
		std::ifstream file{ path, std::ios::binary };
		std::ostringstream text;
		text << file.rdbuf();
		return text.str();
	}

	void WriteFile(const fs::path& path, std::string_view bytes)
	{
		fs::create_directories(path.parent_path());
		std::ofstream file{ path, std::ios::binary | std::ios::trunc };
		file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	}

	fs::path SimPath() { return TARSIVEL_SIM_PATH; }

	fs::path PluginPath() { return TARSIVEL_PLUGIN_PATH; }

	fs::path Sandbox::LogFile() const
	{
		return Documents() / "My Games" / "Skyrim Special Edition" / "SKSE" / "Tarsivel.log";
	}

	std::vector<std::string> ChildResult::LogLines() const
	{
		std::vector<std::string> lines;
		if (!log)
			return lines;
		std::istringstream text{ *log };
		for (std::string line; std::getline(text, line);)
			lines.push_back(line);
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

	namespace
	{
		fs::path OutPath(const Sandbox& sandbox) { return sandbox.root.path() / "stdout.txt"; }
		fs::path ErrPath(const Sandbox& sandbox) { return sandbox.root.path() / "stderr.txt"; }
		fs::path BoxPath(const Sandbox& sandbox) { return sandbox.root.path() / "boxes.txt"; }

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

		// In the child, before it runs anything.
		void EnterSandbox(const Sandbox& sandbox)
		{
			const int out = ::open(OutPath(sandbox).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
			const int err = ::open(ErrPath(sandbox).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
			if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
				::_exit(97);
			::close(out);
			::close(err);
			::setenv("XDG_DOCUMENTS_DIR", sandbox.Documents().c_str(), 1);
			::setenv("TARSIVEL_MESSAGEBOX_LOG", BoxPath(sandbox).c_str(), 1);
			for (const auto& [name, value] : sandbox.environment)
				::setenv(name.c_str(), value.c_str(), 1);
			if (::chdir(sandbox.GameDir().c_str()) != 0)
				::_exit(97);
		}

		ChildResult Wait(const Sandbox& sandbox, pid_t pid)
		{
			ChildResult result;
			int status = 0;
			while (::waitpid(pid, &status, 0) < 0) {
				if (errno != EINTR)
					throw std::runtime_error("waitpid failed");
			}
			if (WIFEXITED(status))
				result.exitCode = WEXITSTATUS(status);
			else if (WIFSIGNALED(status))
				result.signal = WTERMSIG(status);
			result.out = ReadFile(OutPath(sandbox));
			result.err = ReadFile(ErrPath(sandbox));
			std::istringstream boxes{ ReadFile(BoxPath(sandbox)) };
			for (std::string line; std::getline(boxes, line);) {
				const auto colon = line.find(": ");
				result.boxes.push_back(colon == std::string::npos ?
				                           MessageBoxRecord{ "", line } :
				                           MessageBoxRecord{ line.substr(0, colon), line.substr(colon + 2) });
			}
			if (fs::exists(sandbox.LogFile()))
				result.log = ReadFile(sandbox.LogFile());
			return result;
		}
	}

	ChildResult RunProgram(Sandbox& sandbox, const std::vector<std::string>& argv)
	{
		Prepare(sandbox);
		std::vector<char*> args;
		for (const auto& arg : argv)
			args.push_back(const_cast<char*>(arg.c_str()));
		args.push_back(nullptr);
		std::fflush(nullptr);
		const pid_t pid = ::fork();
		if (pid < 0)
			throw std::runtime_error("fork failed");
		if (pid == 0) {
			EnterSandbox(sandbox);
			::execv(args[0], args.data());
			::_exit(98);
		}
		return Wait(sandbox, pid);
	}

	ChildResult RunSim(Sandbox& sandbox, const std::vector<std::string>& args)
	{
		std::vector<std::string> argv{ SimPath().string(), "--game-dir", sandbox.GameDir().string(),
			"--plugin", PluginPath().string() };
		if (sandbox.withDocuments) {
			argv.push_back("--documents");
			argv.push_back(sandbox.Documents().string());
		}
		if (sandbox.ini) {
			const auto ini = sandbox.root.path() / "Tarsivel.ini";
			WriteFile(ini, *sandbox.ini);
			argv.push_back("--ini");
			argv.push_back(ini.string());
		}
		argv.insert(argv.end(), args.begin(), args.end());
		return RunProgram(sandbox, argv);
	}

	ChildResult RunSim(const std::vector<std::string>& args)
	{
		Sandbox sandbox;
		return RunSim(sandbox, args);
	}

	ChildResult RunForked(Sandbox& sandbox, const std::function<void()>& body)
	{
		Prepare(sandbox);
		std::fflush(nullptr);
		const pid_t pid = ::fork();
		if (pid < 0)
			throw std::runtime_error("fork failed");
		if (pid == 0) {
			EnterSandbox(sandbox);
			int code = 0;
			try {
				body();
			} catch (const std::exception& e) {
				std::fprintf(stderr, "exception: %s\n", e.what());
				code = 96;
			} catch (...) {
				code = 96;
			}
			std::fflush(nullptr);
			::_exit(code);
		}
		return Wait(sandbox, pid);
	}

	ChildResult RunForked(const std::function<void()>& body)
	{
		Sandbox sandbox;
		return RunForked(sandbox, body);
	}
}
