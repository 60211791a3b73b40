// Reading a plug-in's version record from its ELF file, as the newer loaders read it from the
// DLL's export table: the dynamic symbol SKSEPlugin_Version, then the bytes of the section that
// holds it. Loading the library would run its constructors first, which the loader must not do.
// Nothing in the file is trusted: every count is bounded by the file's size, and the reader
// walks each byte of the file at most once (the one dynamic symbol table and its names), so a
// hostile file costs no more than its length.
#include <elf.h>

#include <cstring>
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
		// A whole section, when it lies inside the file.
		bool ReadSection(FilePieces& file, const Elf64_Shdr& section, std::string& bytes)
		{
			if (!file.Holds(section.sh_offset, section.sh_size))
				return false;
			bytes.resize(static_cast<std::size_t>(section.sh_size));
			return file.Read(section.sh_offset, bytes.data(), section.sh_size);
		}

		// Whether the NUL-terminated name at `offset` of the string table is `name`: a compare of
		// its length and one byte, whatever the table holds.
		bool NameIs(std::string_view table, std::uint64_t offset, std::string_view name)
		{
			return offset < table.size() && table.size() - offset > name.size() && table.substr(offset, name.size()) == name &&
			       table[offset + name.size()] == '\0';
		}

		VersionDataRead ReadFrom(FilePieces& file, const std::filesystem::path& path)
		{
			const auto malformed = [&](std::string_view why) {
				return VersionDataRead{ false, std::nullopt, fmt::format("cannot load {}: {}", path.string(), why) };
			};
			Elf64_Ehdr header{};
			if (!file.good() || !file.Read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
				header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
				header.e_shentsize != sizeof(Elf64_Shdr))
				return malformed("not a 64-bit library");

			// The section headers, read at once: their count is bounded by the bytes that hold them.
			std::vector<Elf64_Shdr> sections(header.e_shnum);
			const auto tableBytes = std::uint64_t{ header.e_shnum } * sizeof(Elf64_Shdr);
			if (!file.Holds(header.e_shoff, tableBytes) ||
				(tableBytes > 0 && !file.Read(header.e_shoff, sections.data(), tableBytes)))
				return malformed(fmt::format("its {} section headers lie beyond the end of the file", header.e_shnum));

			// A library has one dynamic symbol table: the loader reads that one, once.
			const Elf64_Shdr* symbols = nullptr;
			for (const auto& section : sections) {
				if (section.sh_type != SHT_DYNSYM)
					continue;
				if (symbols)
					return malformed("it has more than one dynamic symbol table");
				symbols = &section;
			}
			const VersionDataRead none{ true, std::nullopt, {} };
			if (!symbols || symbols->sh_link >= sections.size() || sections[symbols->sh_link].sh_type != SHT_STRTAB)
				return none;
			std::string symbolBytes;
			std::string names;
			if (!ReadSection(file, *symbols, symbolBytes) || !ReadSection(file, sections[symbols->sh_link], names))
				return malformed("its dynamic symbols lie beyond the end of the file");

			for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= symbolBytes.size(); at += sizeof(Elf64_Sym)) {
				Elf64_Sym symbol{};
				std::memcpy(&symbol, symbolBytes.data() + at, sizeof(symbol));
				if (!NameIs(names, symbol.st_name, SKSE::kVersionDataName) || symbol.st_shndx == SHN_UNDEF ||
					ELF64_ST_TYPE(symbol.st_info) != STT_OBJECT)
					continue;
				if (symbol.st_shndx >= SHN_LORESERVE || symbol.st_shndx >= sections.size())
					return none;
				const auto& holder = sections[symbol.st_shndx];
				if (symbol.st_value < holder.sh_addr)
					return none;
				const auto within = symbol.st_value - holder.sh_addr;
				if (within > holder.sh_size || holder.sh_size - within < sizeof(SKSE::PluginVersionData))
					return none;
				SKSE::PluginVersionData data{};  // a record in zero-filled storage reads as zeros
				if (holder.sh_type != SHT_NOBITS && !file.Read(holder.sh_offset + within, data))
					return none;
				return { true, data, {} };
			}
			return none;
		}
	}

	VersionDataRead ReadVersionData(const std::filesystem::path& path)
	{
		std::error_code error;
		if (!std::filesystem::is_regular_file(path, error))
			return { false, std::nullopt, fmt::format("cannot load {}: no such file", path.string()) };
		FilePieces file{ path };
		auto read = ReadFrom(file, path);
		read.bytesRead = file.bytesRead();
		return read;
	}
}
