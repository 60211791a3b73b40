// Win32 side of the fixtures.
#ifndef NOMINMAX
#	define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "Win32Fixtures.h"

#include <shlobj.h>
#include <knownfolders.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ImportSlots.h"

namespace wintest
{
	namespace
	{
		// Entered by a jump from MessageBoxA with the caller's arguments in place, so its
		// signature and calling convention must match that function's. It returns IDOK at once, as
		// if the button had been pressed, and so never waits for a user.
		int WINAPI RecordingMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT)
		{
			std::fprintf(stderr, "message box %s: %s\n", caption ? caption : "", text ? text : "");
			// The process may end right after the box, so the line must not wait in a buffer.
			std::fflush(stderr);
			return IDOK;
		}

		std::filesystem::path& ToldDocuments()
		{
			static std::filesystem::path folder;
			return folder;
		}

		HRESULT WINAPI ToldKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path)
		{
			if (!path || !::IsEqualGUID(id, FOLDERID_Documents))
				return ::SHGetKnownFolderPath(id, flags, token, path);
			return host::win32::AnswerKnownFolder(ToldDocuments(), path);
		}
	}

	Pages::Pages(std::size_t size, Access access)
	{
		// Writable at first whatever access was asked for, since the fill must come before the
		// final protection.
		void* pages = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
		if (!pages)
			throw std::runtime_error("VirtualAlloc failed");
		std::memset(pages, 0xCC, size);
		_address = reinterpret_cast<std::uintptr_t>(pages);
		SetAccess(_address, size, access);
	}

	// MEM_RELEASE requires a size of 0 and frees the whole reservation, including pages Decommit
	// has emptied.
	Pages::~Pages()
	{
		::VirtualFree(reinterpret_cast<void*>(_address), 0, MEM_RELEASE);
	}

	// The enumerators go to Windows as they are, so they must equal its PAGE_ constants. Whole
	// pages change, even where the range covers only part of one.
	void SetAccess(std::uintptr_t address, std::size_t size, Access access)
	{
		DWORD old = 0;
		if (!::VirtualProtect(reinterpret_cast<void*>(address), size, static_cast<DWORD>(access), &old))
			throw std::runtime_error("VirtualProtect failed");
	}

	// Asks Windows about the page without touching it, so it works for memory that cannot be read.
	// Memory that is free or only reserved answers kNone, as it has no protection of its own.
	Access AccessOf(std::uintptr_t address)
	{
		MEMORY_BASIC_INFORMATION info{};
		if (::VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof(info)) == 0 || info.State != MEM_COMMIT)
			return Access::kNone;
		return static_cast<Access>(info.Protect);
	}

	// Looks at the state alone, whatever the protection is.
	bool Committed(std::uintptr_t address)
	{
		MEMORY_BASIC_INFORMATION info{};
		return ::VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof(info)) != 0 && info.State == MEM_COMMIT;
	}

	// The addresses stay reserved, so no other allocation can move into the hole while a test
	// relies on it.
	void Decommit(std::uintptr_t address, std::size_t size)
	{
		if (!::VirtualFree(reinterpret_cast<void*>(address), size, MEM_DECOMMIT))
			throw std::runtime_error("VirtualFree failed");
	}

	ReadOnlyView::ReadOnlyView(const std::filesystem::path& file, unsigned char fill)
	{
		{
			// The inner block closes the stream, which writes the bytes out. CreateFileW below
			// shares the file for reading only and would fail while a writer had it open.
			std::ofstream out{ file, std::ios::binary | std::ios::trunc };
			const std::string bytes(4096, static_cast<char>(fill));
			out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		}
		_file = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
		if (_file == INVALID_HANDLE_VALUE)
			throw std::runtime_error("CreateFileW failed");
		// Zero sizes take the file's length, here 4096 bytes. PAGE_READONLY on the section is what
		// later keeps the view from becoming writable.
		_section = ::CreateFileMappingW(_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
		void* view = _section ? ::MapViewOfFile(_section, FILE_MAP_READ, 0, 0, 0) : nullptr;
		if (!view)
			throw std::runtime_error("MapViewOfFile failed");
		_address = reinterpret_cast<std::uintptr_t>(view);
	}

	ReadOnlyView::~ReadOnlyView()
	{
		::UnmapViewOfFile(reinterpret_cast<void*>(_address));
		::CloseHandle(_section);
		::CloseHandle(_file);
	}

	std::uintptr_t OwnBase()
	{
		return reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
	}

	// Reads the size from the headers at the start of the loaded image. SizeOfImage is the extent
	// in memory, not the length of the file on disk.
	std::size_t OwnImageSize()
	{
		const auto base = reinterpret_cast<const unsigned char*>(OwnBase());
		const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
		const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
		return nt->OptionalHeader.SizeOfImage;
	}

	std::string OwnFileName()
	{
		char path[MAX_PATH] = {};
		::GetModuleFileNameA(nullptr, path, MAX_PATH);
		return std::filesystem::path{ path }.filename().string();
	}

	// Nothing undoes the patch, so it lasts as long as the process; the tests call it inside a
	// death test's child.
	void RecordMessageBoxes()
	{
		// A 14-byte absolute jump over the start of user32's MessageBoxA.
		auto* entry = reinterpret_cast<unsigned char*>(::GetProcAddress(::LoadLibraryW(L"user32.dll"), "MessageBoxA"));
		if (!entry)
			throw std::runtime_error("no MessageBoxA");
		// FF 25 with a zero displacement jumps to the address stored right behind it: six bytes of
		// instruction and eight of address make 14. It reaches any distance and changes no
		// register that carries an argument.
		unsigned char jump[14] = { 0xFF, 0x25, 0, 0, 0, 0 };
		const auto target = reinterpret_cast<std::uintptr_t>(&RecordingMessageBox);
		std::memcpy(jump + 6, &target, sizeof(target));
		DWORD old = 0;
		// Execution stays allowed during the write, since other functions of the DLL share the
		// page.
		if (!::VirtualProtect(entry, sizeof(jump), PAGE_EXECUTE_READWRITE, &old))
			throw std::runtime_error("VirtualProtect failed");
		std::memcpy(entry, jump, sizeof(jump));
		::VirtualProtect(entry, sizeof(jump), old, &old);
		::FlushInstructionCache(::GetCurrentProcess(), entry, sizeof(jump));
	}

	void TellDocuments(void* module, const std::filesystem::path& folder)
	{
		ToldDocuments() = folder;
		const host::win32::ImportReplacement replacement{ "SHGetKnownFolderPath",
			reinterpret_cast<const void*>(&ToldKnownFolderPath) };
		if (host::win32::ReplaceImports(static_cast<HMODULE>(module), { &replacement, 1 }) == 0)
			throw std::runtime_error("the module imports no SHGetKnownFolderPath");
	}

	// Binary mode keeps the \r\n line ends that tests compare. A file that cannot be opened gives
	// an empty string, not an error.
	std::string ReadFile(const std::filesystem::path& path)
	{
		std::ifstream file{ path, std::ios::binary };
		std::ostringstream text;
		text << file.rdbuf();
		return text.str();
	}
}
