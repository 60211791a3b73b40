// Walking a module's import descriptors and rewriting the slots of the functions replaced.
#include "ImportSlots.h"

#include <objbase.h>

#include <cstdint>
#include <cstring>

namespace host::win32
{
	namespace
	{
		// The first exact match wins; null tells ReplaceImports to leave the slot alone.
		const void* ReplacementFor(std::span<const ImportReplacement> replacements, std::string_view name)
		{
			for (const auto& replacement : replacements)
				if (replacement.name == name)
					return replacement.function;
			return nullptr;
		}

		bool WriteSlot(ULONGLONG* slot, const void* function)
		{
			DWORD old = 0;
			// The loader may have left the import table read-only, so the slot is made writable
			// for this one store and its old protection put back.
			if (!::VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &old))
				return false;
			*slot = reinterpret_cast<ULONGLONG>(function);
			::VirtualProtect(slot, sizeof(*slot), old, &old);
			return true;
		}
	}

	// `module` must be mapped by the system's loader: the table's offsets are added to its base
	// address, not to positions in the file.
	std::size_t ReplaceImports(HMODULE module, std::span<const ImportReplacement> replacements)
	{
		std::size_t written = 0;
		const auto base = reinterpret_cast<std::uintptr_t>(module);
		const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
		const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
		const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
		if (directory.VirtualAddress == 0)
			return written;
		// By name, whichever DLL exports it: the C library is msvcrt or ucrt by toolchain.
		for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); entry->Name;
			 ++entry) {
			if (!entry->OriginalFirstThunk)
				continue;  // no names to go by
			const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + entry->OriginalFirstThunk);
			auto* slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + entry->FirstThunk);
			// The two arrays run in parallel and must advance together. Loading overwrote the
			// slots with addresses, so the names can only be read from the first array.
			for (; names->u1.AddressOfData; ++names, ++slots) {
				// An import by ordinal holds a number where the name's offset would be; following
				// it would read unrelated memory.
				if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal))
					continue;
				const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
				if (const void* function = ReplacementFor(replacements, reinterpret_cast<const char*>(byName->Name)))
					written += WriteSlot(&slots->u1.Function, function) ? 1 : 0;
			}
		}
		return written;
	}

	HRESULT AnswerKnownFolder(const std::filesystem::path& folder, PWSTR* path)
	{
		const auto& text = folder.native();
		// Counts the terminator: "C:\Docs" has 7 characters, so 8 of 2 bytes each make 16.
		const auto bytes = (text.size() + 1) * sizeof(wchar_t);
		*path = static_cast<PWSTR>(::CoTaskMemAlloc(bytes));
		if (!*path)
			return E_OUTOFMEMORY;
		std::memcpy(*path, text.c_str(), bytes);
		return S_OK;
	}
}
