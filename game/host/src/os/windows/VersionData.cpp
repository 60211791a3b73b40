// Reading a plug-in's version record from its DLL file, as the newer loaders do: the export
// SKSEPlugin_Version in the export directory, then its bytes through the section that holds
// them. Loading the DLL would run its code first, which the loader must not do. Every offset
// and count in the file is checked against the file's size before it is used.
#include "Win32.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "../../FilePieces.h"
#include "host/Plugin.h"

namespace host
{
	namespace
	{
		// The bytes at an address relative to the image, read from the section that holds them;
		// the part of a section beyond its raw data reads as zeros, as the loader maps it.
		struct Sections
		{
			FilePieces& file;
			std::vector<IMAGE_SECTION_HEADER> headers;

			bool Read(std::uint32_t rva, void* out, std::uint32_t count)
			{
				for (const auto& section : headers) {
					const std::uint64_t begin = section.VirtualAddress;
					const std::uint64_t size = std::max<std::uint64_t>(section.Misc.VirtualSize, section.SizeOfRawData);
					if (rva < begin || rva - begin >= size)
						continue;
					const std::uint64_t within = rva - begin;
					if (size - within < count)
						return false;
					auto* bytes = static_cast<unsigned char*>(out);
					std::memset(bytes, 0, count);
					if (within >= section.SizeOfRawData)
						return true;
					const auto stored = std::min<std::uint64_t>(count, section.SizeOfRawData - within);
					return file.Read(section.PointerToRawData + within, bytes, stored);
				}
				return false;
			}

			template <class T>
			bool Read(std::uint32_t rva, T& value)
			{
				return Read(rva, &value, sizeof(T));
			}

			// The NUL-terminated name at `rva`, up to `limit` bytes.
			bool Name(std::uint32_t rva, std::string& name, std::size_t limit)
			{
				name.clear();
				for (std::uint32_t i = 0; i < limit; ++i) {
					char c = 0;
					if (!Read(rva + i, c))
						return false;
					if (c == '\0')
						return true;
					name.push_back(c);
				}
				return false;
			}
		};
	}

	VersionDataRead ReadVersionData(const std::filesystem::path& path)
	{
		std::error_code error;
		if (!std::filesystem::is_regular_file(path, error))
			return { false, std::nullopt, fmt::format("cannot load {}: no such file", path.string()) };
		FilePieces file{ path };
		const auto notLibrary = VersionDataRead{ false, std::nullopt, fmt::format("cannot load {}: not a 64-bit library", path.string()) };
		IMAGE_DOS_HEADER dos{};
		DWORD signature = 0;
		IMAGE_FILE_HEADER header{};
		IMAGE_OPTIONAL_HEADER64 optional{};
		if (!file.good() || !file.Read(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0)
			return notLibrary;
		const auto at = static_cast<std::uint64_t>(dos.e_lfanew);
		if (!file.Read(at, signature) || signature != IMAGE_NT_SIGNATURE || !file.Read(at + 4, header) ||
			header.Machine != IMAGE_FILE_MACHINE_AMD64 || header.SizeOfOptionalHeader < sizeof(optional) ||
			!file.Read(at + 4 + sizeof(header), optional) || optional.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
			return notLibrary;

		Sections sections{ file, std::vector<IMAGE_SECTION_HEADER>(header.NumberOfSections) };
		const auto table = at + 4 + sizeof(header) + header.SizeOfOptionalHeader;
		for (std::size_t i = 0; i < sections.headers.size(); ++i)
			if (!file.Read(table + i * sizeof(IMAGE_SECTION_HEADER), sections.headers[i]))
				return notLibrary;

		const VersionDataRead none{ true, std::nullopt, {} };
		if (optional.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT)
			return none;
		const auto& exports = optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
		IMAGE_EXPORT_DIRECTORY directory{};
		if (exports.VirtualAddress == 0 || !sections.Read(exports.VirtualAddress, directory))
			return none;
		std::string name;
		for (std::uint32_t i = 0; i < directory.NumberOfNames; ++i) {
			std::uint32_t nameRva = 0;
			if (!sections.Read(directory.AddressOfNames + 4 * i, nameRva) || !sections.Name(nameRva, name, 256))
				return none;
			if (name != SKSE::kVersionDataName)
				continue;
			std::uint16_t ordinal = 0;
			std::uint32_t rva = 0;
			if (!sections.Read(directory.AddressOfNameOrdinals + 2 * i, ordinal) || ordinal >= directory.NumberOfFunctions ||
				!sections.Read(directory.AddressOfFunctions + 4 * std::uint32_t{ ordinal }, rva))
				return none;
			// An address inside the export directory forwards to another DLL: no record here.
			if (rva >= exports.VirtualAddress && rva - exports.VirtualAddress < exports.Size)
				return none;
			SKSE::PluginVersionData data{};
			if (!sections.Read(rva, data))
				return none;
			return { true, data, {} };
		}
		return none;
	}
}
