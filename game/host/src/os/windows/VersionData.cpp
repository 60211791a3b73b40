// Reading a plug-in's version record from its DLL file, as the newer loaders do: the export
// SKSEPlugin_Version in the export directory, then its bytes through the section that holds
// them. Loading the DLL would run its code first, which the loader must not do.
// Nothing in the file is trusted: every count is bounded by the bytes the file holds for it,
// and the export's name is found as the system's loader finds it, by a binary search of the
// sorted name table, so a hostile file costs a few reads however many names it claims.
#include "Win32.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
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

			[[nodiscard]] const IMAGE_SECTION_HEADER* Holding(std::uint32_t rva) const
			{
				for (const auto& section : headers) {
					const std::uint64_t size = std::max<std::uint64_t>(section.Misc.VirtualSize, section.SizeOfRawData);
					if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size)
						return &section;
				}
				return nullptr;
			}

			bool Read(std::uint32_t rva, void* out, std::uint32_t count)
			{
				const auto* section = Holding(rva);
				if (!section)
					return false;
				const std::uint64_t size = std::max<std::uint64_t>(section->Misc.VirtualSize, section->SizeOfRawData);
				const std::uint64_t within = rva - section->VirtualAddress;
				if (size - within < count)
					return false;
				auto* bytes = static_cast<unsigned char*>(out);
				std::memset(bytes, 0, count);
				if (within >= section->SizeOfRawData)
					return true;
				const auto stored = std::min<std::uint64_t>(count, section->SizeOfRawData - within);
				return file.Read(section->PointerToRawData + within, bytes, stored);
			}

			template <class T>
			bool Read(std::uint32_t rva, T& value)
			{
				return Read(rva, &value, sizeof(T));
			}

			// Whether `count` bytes at `rva` are stored in the file (not the zeros beyond a
			// section's raw data): what bounds a table's claimed length.
			[[nodiscard]] bool Stores(std::uint32_t rva, std::uint64_t count) const
			{
				const auto* section = Holding(rva);
				if (!section)
					return false;
				const std::uint64_t within = rva - section->VirtualAddress;
				return within <= section->SizeOfRawData && section->SizeOfRawData - within >= count &&
				       file.Holds(std::uint64_t{ section->PointerToRawData } + within, count);
			}

			// The NUL-terminated name at `rva` against `name`, as strcmp orders them; none when
			// the bytes cannot be read. Reads at most the name's length and one byte.
			std::optional<int> Compare(std::uint32_t rva, std::string_view name)
			{
				for (std::uint32_t i = 0; i <= name.size(); ++i) {
					char c = 0;
					if (!Read(rva + i, c))
						return std::nullopt;
					const auto ours = static_cast<unsigned char>(c);
					const auto wanted = i < name.size() ? static_cast<unsigned char>(name[i]) : 0U;
					if (ours != wanted)
						return ours < wanted ? -1 : 1;
					if (ours == 0)
						return 0;
				}
				return 0;
			}
		};
	}

	VersionDataRead ReadVersionRecord(FilePieces& file, const std::filesystem::path& path)
	{
		const auto malformed = [&](std::string_view why) {
			return VersionDataRead{ false, std::nullopt, fmt::format("cannot load {}: {}", path.string(), why) };
		};
		const auto notLibrary = malformed("not a 64-bit library");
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

		// The section table, read at once: its count is bounded by the bytes that hold it.
		Sections sections{ file, {} };
		const auto table = at + 4 + sizeof(header) + header.SizeOfOptionalHeader;
		const auto tableBytes = std::uint64_t{ header.NumberOfSections } * sizeof(IMAGE_SECTION_HEADER);
		if (!file.Holds(table, tableBytes))
			return malformed(fmt::format("its {} section headers lie beyond the end of the file", header.NumberOfSections));
		sections.headers.resize(header.NumberOfSections);
		if (tableBytes > 0 && !file.Read(table, sections.headers.data(), tableBytes))
			return notLibrary;

		const VersionDataRead none{ true, std::nullopt, {} };
		if (optional.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT)
			return none;
		const auto& exports = optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
		IMAGE_EXPORT_DIRECTORY directory{};
		if (exports.VirtualAddress == 0 || !sections.Read(exports.VirtualAddress, directory))
			return none;
		const std::uint64_t names = directory.NumberOfNames;
		if (names == 0)
			return none;
		if (!sections.Stores(directory.AddressOfNames, 4 * names) ||
			!sections.Stores(directory.AddressOfNameOrdinals, 2 * names))
			return malformed(fmt::format("its export table claims {} names, more than the file holds", names));

		// The names are sorted, as the system's loader requires: a binary search.
		const std::string_view wanted = SKSE::kVersionDataName;
		std::uint64_t low = 0;
		std::uint64_t high = names;
		while (low < high) {
			const auto middle = low + (high - low) / 2;
			std::uint32_t nameRva = 0;
			if (!sections.Read(static_cast<std::uint32_t>(directory.AddressOfNames + 4 * middle), nameRva))
				return none;
			const auto order = sections.Compare(nameRva, wanted);
			if (!order)
				return none;
			if (*order < 0) {
				low = middle + 1;
				continue;
			}
			if (*order > 0) {
				high = middle;
				continue;
			}
			std::uint16_t ordinal = 0;
			std::uint32_t rva = 0;
			if (!sections.Read(static_cast<std::uint32_t>(directory.AddressOfNameOrdinals + 2 * middle), ordinal) ||
				ordinal >= directory.NumberOfFunctions ||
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
