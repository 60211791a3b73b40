// Child processes on Windows: CreateProcessW with stdout and stderr in the sandbox's files and
// the sandbox's variables in the environment it inherits. The game learns its Documents folder
// from --documents (RunSim) and hands it to the plug-in alone; nothing here touches the registry.
#ifndef NOMINMAX
#	define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "../../ChildParts.h"

namespace support
{
	namespace fs = std::filesystem;
	using namespace detail;

	namespace
	{
		std::wstring Widen(const std::string& text)
		{
			return fs::path{ text }.wstring();
		}

		// One argument as CommandLineToArgvW splits it back: quotes around it, backslashes before
		// a quote doubled.
		void AppendQuoted(std::wstring& line, const std::wstring& argument)
		{
			// An empty argument needs its quotes, or it would vanish from the command line.
			// Backslashes alone need none, as they are special only before a quote.
			if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
				line += argument;
				return;
			}
			line += L'"';
			// Counts the backslashes seen but not yet written, since how many to write depends on
			// the character after them.
			std::size_t slashes = 0;
			for (const auto c : argument) {
				if (c == L'\\') {
					++slashes;
					continue;
				}
				// Before a quote the run is doubled and one more added to escape the quote: a\"b
				// is written as a\\\"b. Before any other character the backslashes go out
				// unchanged.
				line.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
				slashes = 0;
				line += c;
			}
			line.append(2 * slashes, L'\\');
			line += L'"';
		}

		// A variable set for a scope, as the child inherits it.
		class ScopedVariable
		{
		public:
			ScopedVariable(const std::wstring& name, const std::wstring& value) : _name(name)
			{
				std::wstring old(32768, L'\0');
				const DWORD length = ::GetEnvironmentVariableW(name.c_str(), old.data(), static_cast<DWORD>(old.size()));
				// A length of 0 means there is no value to keep, and one not below the buffer size
				// means the value did not fit. `_previous` then stays unset, and the destructor
				// deletes the variable by passing null.
				if (length > 0 && length < old.size())
					_previous = old.substr(0, length);
				::SetEnvironmentVariableW(name.c_str(), value.c_str());
			}
			~ScopedVariable() { ::SetEnvironmentVariableW(_name.c_str(), _previous ? _previous->c_str() : nullptr); }
			ScopedVariable(const ScopedVariable&) = delete;
			ScopedVariable& operator=(const ScopedVariable&) = delete;

		private:
			std::wstring _name;
			std::optional<std::wstring> _previous;
		};

		HANDLE OpenForChild(const fs::path& path)
		{
			// The handle must be marked inheritable here and CreateProcessW told to inherit;
			// without both the child could not write to the file.
			SECURITY_ATTRIBUTES inherit{ sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
			const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
				CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
			if (file == INVALID_HANDLE_VALUE)
				throw std::runtime_error("cannot create " + path.string());
			return file;
		}
	}

	TempDir::TempDir()
	{
		const auto base = fs::temp_directory_path();
		static unsigned counter = 0;
		for (;;) {
			const auto candidate = base / ("tarsivel-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
			                               std::to_string(::GetTickCount64()) + "-" + std::to_string(counter++));
			// Creating the folder is also the test for a free name, so two programs cannot both
			// take the same one.
			if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
				_path = candidate;
				return;
			}
			// Only a name already taken is worth another try, with the next counter value; other
			// errors would repeat forever.
			if (::GetLastError() != ERROR_ALREADY_EXISTS)
				throw std::runtime_error("cannot create a temporary folder");
		}
	}

	ChildResult RunProgram(Sandbox& sandbox, const std::vector<std::string>& argv)
	{
		if (argv.empty())
			throw std::invalid_argument("no program");
		Prepare(sandbox);
		std::wstring line;
		for (const auto& argument : argv) {
			if (!line.empty())
				line += L' ';
			AppendQuoted(line, Widen(argument));
		}

		// These objects change this process's own environment, which the child copies when it is
		// created. They restore it when the function returns or throws. The sandbox's variables
		// come second, so they can override this one.
		const ScopedVariable boxes{ L"TARSIVEL_MESSAGEBOX_LOG", BoxPath(sandbox).wstring() };
		// Held by pointer because a ScopedVariable can be neither copied nor moved, which a
		// growing vector would require.
		std::vector<std::unique_ptr<ScopedVariable>> variables;
		for (const auto& [name, value] : sandbox.environment)
			variables.push_back(std::make_unique<ScopedVariable>(Widen(name), Widen(value)));

		const HANDLE out = OpenForChild(OutPath(sandbox));
		const HANDLE err = OpenForChild(ErrPath(sandbox));
		STARTUPINFOW startup{};
		startup.cb = sizeof(startup);
		// With this flag the child takes all three standard handles from this structure, so it
		// gets no standard input.
		startup.dwFlags = STARTF_USESTDHANDLES;
		startup.hStdInput = nullptr;
		startup.hStdOutput = out;
		startup.hStdError = err;
		PROCESS_INFORMATION process{};
		std::fflush(nullptr);
		const auto program = fs::path{ argv.front() }.wstring();
		const auto folder = sandbox.GameDir().wstring();
		// The program is passed on its own as well as in the line, so no search path is used and
		// spaces in it cannot be misread. CreateProcessW may write to the command line, hence the
		// mutable buffer.
		const BOOL started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
			&startup, &process);
		::CloseHandle(out);
		::CloseHandle(err);
		if (!started)
			throw std::runtime_error("cannot start " + argv.front() + " (error " + std::to_string(::GetLastError()) + ")");
		::CloseHandle(process.hThread);
		::WaitForSingleObject(process.hProcess, INFINITE);
		// Read only after the wait, since a process still running has no final code.
		DWORD code = 0;
		::GetExitCodeProcess(process.hProcess, &code);
		::CloseHandle(process.hProcess);
		ChildResult result;
		// Windows has no signals, so `signal` is left alone and a crash shows in the exit code: an
		// access violation, 0xC0000005, becomes -1073741819.
		result.exitCode = static_cast<int>(code);
		return Collect(sandbox, std::move(result));
	}
}
