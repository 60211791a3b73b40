// Child processes on Linux: fork, redirect, wait.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "../../ChildParts.h"
#include "support/HostCounter.h"

namespace support
{
	namespace fs = std::filesystem;
	using namespace detail;

	bool ServeCounter(CounterFunction, CounterFunction)
	{
		return true;
	}

	TempDir::TempDir()
	{
		// mkdtemp replaces the X's in place and creates the folder, so it needs a writable string,
		// and `pattern` holds the real name afterwards.
		auto pattern = (fs::temp_directory_path() / "tarsivel-test-XXXXXX").string();
		if (!::mkdtemp(pattern.data()))
			throw std::runtime_error("mkdtemp failed");
		_path = pattern;
	}

	namespace
	{
		// In the child, before it runs anything.
		void EnterSandbox(const Sandbox& sandbox)
		{
			const int out = ::open(OutPath(sandbox).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
			const int err = ::open(ErrPath(sandbox).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
			// Setup failures leave through _exit with 97, so the forked copy of the test program
			// runs no exit handlers.
			if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
				::_exit(97);
			::close(out);
			::close(err);
			// This follows the redirection, so stdout.txt exists, though empty, even when the
			// child starts with stdout closed.
			if (sandbox.output == Sandbox::Output::kClosed)
				::close(1);
			else if (sandbox.output == Sandbox::Output::kFull) {
				// Every write to /dev/full fails as if the disk had no space left.
				const int full = ::open("/dev/full", O_WRONLY);
				if (full < 0 || ::dup2(full, 1) < 0)
					::_exit(97);
				::close(full);
			}
			::setenv("XDG_DOCUMENTS_DIR", sandbox.Documents().c_str(), 1);
			::setenv("TARSIVEL_MESSAGEBOX_LOG", BoxPath(sandbox).c_str(), 1);
			// Applied after the two variables above, so a sandbox can override them. An empty
			// value removes the variable instead of setting it to nothing.
			for (const auto& [name, value] : sandbox.environment)
				if (value.empty())
					::unsetenv(name.c_str());
				else
					::setenv(name.c_str(), value.c_str(), 1);
			if (::chdir(sandbox.GameDir().c_str()) != 0)
				::_exit(97);
		}

		ChildResult Wait(const Sandbox& sandbox, pid_t pid)
		{
			ChildResult result;
			int status = 0;
			// A signal handled in the parent can interrupt the wait; only that case is retried.
			while (::waitpid(pid, &status, 0) < 0) {
				if (errno != EINTR)
					throw std::runtime_error("waitpid failed");
			}
			if (WIFEXITED(status))
				result.exitCode = WEXITSTATUS(status);
			else if (WIFSIGNALED(status))
				result.signal = WTERMSIG(status);
			return Collect(sandbox, std::move(result));
		}
	}

	ChildResult RunProgram(Sandbox& sandbox, const std::vector<std::string>& argv)
	{
		Prepare(sandbox);
		std::vector<char*> args;
		for (const auto& arg : argv)
			args.push_back(const_cast<char*>(arg.c_str()));
		// execv needs a null pointer at the end. The others point into `argv`, which must stay
		// unchanged until then.
		args.push_back(nullptr);
		std::fflush(nullptr);
		const pid_t pid = ::fork();
		if (pid < 0)
			throw std::runtime_error("fork failed");
		if (pid == 0) {
			// execv returns only on failure, so exit code 98 means the program could not be
			// started.
			EnterSandbox(sandbox);
			::execv(args[0], args.data());
			::_exit(98);
		}
		return Wait(sandbox, pid);
	}

	ChildResult RunForked(Sandbox& sandbox, const std::function<void()>& body)
	{
		Prepare(sandbox);
		// Output still buffered at the fork would be copied into the child, whose own fflush would
		// then write it to stdout.txt.
		std::fflush(nullptr);
		const pid_t pid = ::fork();
		if (pid < 0)
			throw std::runtime_error("fork failed");
		if (pid == 0) {
			EnterSandbox(sandbox);
			int code = 0;
			// No exception may leave this block, or the child would carry on as a second copy of
			// the test runner. Either kind ends in exit code 96.
			try {
				body();
			} catch (const std::exception& e) {
				std::fprintf(stderr, "exception: %s\n", e.what());
				code = 96;
			} catch (...) {
				code = 96;
			}
			// _exit does not flush stdio, so what `body` printed has to be flushed here.
			std::fflush(nullptr);
			::_exit(code);
		}
		return Wait(sandbox, pid);
	}
}
