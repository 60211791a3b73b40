// The module image on Windows: this executable is the game module. Its code and data are a
// section of its own, .game, which the linker lays out read-execute; the game writes it at
// start and then protects the code read-execute again and the data read-write. The kit finds
// the module by the executable's name and reads its version from the file's version resource,
// so one build per runtime carries that runtime's version.
#ifndef NOMINMAX
#	define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "Image.h"
#include "sim/Game.h"
#include "sim/Runtimes.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

// The image's code and data, int3 throughout until the game writes them. Page-aligned, so each
// of its pages takes its own protection.
asm(R"(
	.section .game,"xr"
	.p2align 12
	.globl tarsivel_game_image
tarsivel_game_image:
	.fill 0x8000, 1, 0xCC
	.text
)");
extern "C" unsigned char tarsivel_game_image[];

namespace sim
{
	namespace
	{
		static_assert(ImageLayout::kSize - ImageLayout::kCode == 0x8000, "the .game section holds the code and the data");

		[[noreturn]] void Fail(const std::string& what)
		{
			throw std::runtime_error("sim: " + what + " (error " + std::to_string(::GetLastError()) + ")");
		}

		void Protect(std::uintptr_t address, std::size_t size, DWORD protection)
		{
			DWORD old = 0;
			if (!::VirtualProtect(reinterpret_cast<void*>(address), size, protection, &old))
				Fail("VirtualProtect");
			if (protection == PAGE_EXECUTE_READ)
				::FlushInstructionCache(::GetCurrentProcess(), reinterpret_cast<void*>(address), size);
		}

		std::wstring OwnPath()
		{
			std::wstring path(MAX_PATH, L'\0');
			for (;;) {
				const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
				if (length == 0)
					Fail("GetModuleFileNameW");
				if (length < path.size()) {
					path.resize(length);
					return path;
				}
				path.resize(path.size() * 2);
			}
		}

		// The file version of this executable, as the kit reads it.
		REL::GameVersion OwnVersion(const std::wstring& path)
		{
			DWORD ignored = 0;
			const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
			if (size == 0)
				throw std::runtime_error("sim: this executable has no version resource, so it cannot be the game");
			const auto data = std::make_unique<std::byte[]>(size);
			VS_FIXEDFILEINFO* info = nullptr;
			UINT length = 0;
			if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.get()) ||
				!::VerQueryValueW(data.get(), L"\\", reinterpret_cast<void**>(&info), &length) || !info)
				throw std::runtime_error("sim: this executable's version resource cannot be read");
			return { HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
				LOWORD(info->dwFileVersionLS) };
		}

		std::size_t ImageSizeOf(std::uintptr_t base)
		{
			const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
			const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
			return nt->OptionalHeader.SizeOfImage;
		}
	}

	std::optional<REL::GameVersion> FixedRuntime()
	{
		return OwnVersion(OwnPath());
	}

	std::string Image::Map(const std::string& name, bool announce, const REL::GameVersion& version)
	{
		Unmap();
		const auto path = OwnPath();
		const auto own = std::filesystem::path{ path }.filename().string();
		if (announce && name != own)
			throw std::runtime_error("sim: the game module is this executable, " + own + ", not " + name);
		const auto built = OwnVersion(path);
		if (built != FileVersion(version))
			throw std::runtime_error("sim: this game is runtime " + std::to_string(built.major) + "." +
				std::to_string(built.minor) + "." + std::to_string(built.build) + "." + std::to_string(built.sub) +
				" by its version resource; another runtime is another build of it");
		_moduleBase = reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
		_moduleSize = ImageSizeOf(_moduleBase);
		const auto section = reinterpret_cast<std::uintptr_t>(tarsivel_game_image);
		_origin = section - ImageLayout::kCode;
		const auto size = ImageLayout::kSize - ImageLayout::kCode;
		Protect(section, size, PAGE_READWRITE);
		// A stray jump into code not yet written traps; the data starts zeroed.
		std::memset(as<std::uint8_t>(ImageLayout::kCode), 0xCC, ImageLayout::kCodeSize);
		std::memset(as<std::uint8_t>(ImageLayout::kData), 0, ImageLayout::kDataSize);
		return own;
	}

	void Image::Seal()
	{
		Protect(at(ImageLayout::kCode), ImageLayout::kCodeSize, PAGE_EXECUTE_READ);
	}

	void Image::Unmap() noexcept
	{
		if (_beside)
			::VirtualFree(_beside, 0, MEM_RELEASE);
		_beside = nullptr;
		// The section belongs to the executable; it stays, and the next Map writes it afresh.
		_origin = _moduleBase = 0;
		_moduleSize = 0;
	}

	std::uint8_t* Image::Beside()
	{
		if (_beside)
			return _beside;
		// The first free allocation unit past the executable's image, within a rel32's reach.
		constexpr std::uintptr_t kGranularity = 0x10000;
		constexpr std::uintptr_t kReach = 0x7000'0000;
		const auto end = _moduleBase + _moduleSize;
		for (auto hint = (end + kGranularity - 1) & ~(kGranularity - 1); hint < end + kReach; hint += kGranularity) {
			void* page = ::VirtualAlloc(reinterpret_cast<void*>(hint), ImageLayout::kPage, MEM_RESERVE | MEM_COMMIT,
				PAGE_EXECUTE_READWRITE);
			if (!page)
				continue;
			_beside = static_cast<std::uint8_t*>(page);
			std::memset(_beside, 0xCC, ImageLayout::kPage);
			return _beside;
		}
		throw std::runtime_error("sim: no free page within 2 GB of the game's image");
	}

	void Image::ProtectCode(std::uintptr_t address, std::size_t size, bool writable)
	{
		Protect(address, size, writable ? PAGE_EXECUTE_READWRITE : PAGE_EXECUTE_READ);
	}
}
