// Windows process services: the game module (the process's own image: its PE headers, sections
// and version resource), the Documents known folder, the environment, host symbols, termination
// and the clock.
#include "Win32.h"

#include <shlobj.h>
#include <knownfolders.h>

#include <memory>
#include <system_error>

#include "SKSE/detail/OS.h"

namespace SKSE::detail::os
{
	namespace
	{
		// The PE headers of a loaded module: its image size, and the sections it executes.
		bool ReadHeaders(HMODULE module, ModuleImage& image) noexcept
		{
			const auto base = reinterpret_cast<const std::byte*>(module);
			const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
			if (dos->e_magic != IMAGE_DOS_SIGNATURE)
				return false;
			const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
			if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
				return false;
			image.size = nt->OptionalHeader.SizeOfImage;
			// The section table follows the optional header (what IMAGE_FIRST_SECTION computes).
			const auto* section = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
				reinterpret_cast<const std::byte*>(&nt->OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader);
			for (WORD i = 0; i < nt->FileHeader.NumberOfSections && image.codeCount < image.code.size(); ++i, ++section) {
				if ((section->Characteristics & IMAGE_SCN_MEM_EXECUTE) == 0)
					continue;
				const std::size_t offset = section->VirtualAddress;
				const std::size_t size = section->Misc.VirtualSize;
				if (offset <= image.size && size <= image.size - offset)
					image.code[image.codeCount++] = { offset, size };
			}
			return true;
		}

		// The loaded module named `name` and the size its PE optional header gives.
		bool ModuleExtent(std::string_view name, HMODULE& module, std::size_t& size) noexcept
		{
			try {
				module = ::GetModuleHandleW(win32::Widen(name).c_str());
			} catch (...) {
				return false;
			}
			ModuleImage image;
			if (!module || !ReadHeaders(module, image))
				return false;
			size = image.size;
			return true;
		}

		// VS_FIXEDFILEINFO of the module's file: the same four numbers Explorer shows.
		bool FileVersion(HMODULE module, std::uint16_t (&version)[4])
		{
			const auto path = win32::ModulePath(module);
			DWORD ignored = 0;
			const DWORD size = path.empty() ? 0 : ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
			if (size == 0)
				return false;
			const auto data = std::make_unique<std::byte[]>(size);
			if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.get()))
				return false;
			VS_FIXEDFILEINFO* info = nullptr;
			UINT length = 0;
			if (!::VerQueryValueW(data.get(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
				length < sizeof(VS_FIXEDFILEINFO))
				return false;
			version[0] = HIWORD(info->dwFileVersionMS);
			version[1] = LOWORD(info->dwFileVersionMS);
			version[2] = HIWORD(info->dwFileVersionLS);
			version[3] = LOWORD(info->dwFileVersionLS);
			return true;
		}
	}

	std::optional<Mapping> FindModule(std::string_view name) noexcept
	{
		HMODULE module = nullptr;
		std::size_t size = 0;
		if (!ModuleExtent(name, module, size))
			return std::nullopt;
		const auto base = reinterpret_cast<std::uintptr_t>(module);
		Mapping mapping{ base, base + size, kNone };
		(void)QueryProtection(base, 1, &mapping, 1);
		mapping.begin = base;
		mapping.end = base + size;
		return mapping;
	}

	std::optional<ModuleImage> FindGameModule(std::string& name)
	{
		// The game is the process's own executable, whatever it is called.
		const HMODULE module = ::GetModuleHandleW(nullptr);
		name = std::filesystem::path{ win32::ModulePath(module) }.filename().string();
		ModuleImage image;
		if (!module || !ReadHeaders(module, image) || !FileVersion(module, image.version))
			return std::nullopt;
		image.base = reinterpret_cast<std::uintptr_t>(module);
		return image;
	}

	std::optional<std::filesystem::path> GameExecutableFolder()
	{
		const auto path = win32::ModulePath(::GetModuleHandleW(nullptr));
		if (path.empty())
			return std::nullopt;
		return std::filesystem::path{ path }.parent_path();
	}

	std::optional<std::filesystem::path> DocumentsFolder()
	{
		PWSTR raw = nullptr;
		// Not verified by the shell: whether it exists is decided below, as on Linux.
		const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DONT_VERIFY, nullptr, &raw);
		const std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned{ raw, &::CoTaskMemFree };
		if (FAILED(result) || !raw)
			return std::nullopt;
		std::filesystem::path folder{ raw };
		std::error_code error;
		if (!std::filesystem::is_directory(folder, error))
			return std::nullopt;
		return folder;
	}

	std::string OwnFileName()
	{
		HMODULE module = nullptr;
		if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
				reinterpret_cast<LPCWSTR>(&OwnFileName), &module))
			return {};
		return std::filesystem::path{ win32::ModulePath(module) }.filename().string();
	}

	std::string Environment(const char* name)
	{
		// The process's own block: getenv keeps a copy from start-up and misses later changes.
		const auto wideName = win32::Widen(name);
		std::wstring value(256, L'\0');
		for (;;) {
			const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
			if (length == 0)
				return {};
			if (length < value.size()) {
				value.resize(length);
				return win32::Narrow(value);
			}
			value.resize(length);  // the size it needs, with the terminator
		}
	}

	void* HostSymbol(const char* name) noexcept
	{
		return reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(nullptr), name));
	}

	void TerminateProcess(int code) noexcept
	{
		::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
		::ExitProcess(static_cast<UINT>(code));  // not reached: TerminateProcess does not return to itself
	}

	std::int64_t MonotonicNanoseconds() noexcept
	{
		static const std::int64_t frequency = [] {
			LARGE_INTEGER f{};
			::QueryPerformanceFrequency(&f);
			return f.QuadPart;
		}();
		LARGE_INTEGER now{};
		::QueryPerformanceCounter(&now);
		// Whole seconds and the rest apart, so the product cannot overflow.
		return now.QuadPart / frequency * 1'000'000'000 + now.QuadPart % frequency * 1'000'000'000 / frequency;
	}
}
