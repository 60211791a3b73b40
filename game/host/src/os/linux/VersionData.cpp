// Reading a plug-in's version record from its ELF file, as the newer loaders read it from the
// DLL's export table: the dynamic symbol SKSEPlugin_Version, then the bytes of the section that
// holds it. Loading the library would run its constructors first, which the loader must not do.
// Every offset and count in the file is checked against the file's size before it is used.
#include <elf.h>

#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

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

		// The NUL-terminated name at `offset` within the string table, if it is all inside it.
		std::string_view NameAt(std::string_view table, std::uint64_t offset)
		{
			if (offset >= table.size())
				return {};
			const auto end = table.find('\0', offset);
			return end == std::string_view::npos ? std::string_view{} : table.substr(offset, end - offset);
		}
	}

	VersionDataRead ReadVersionData(const std::filesystem::path& path)
	{
		std::error_code error;
		if (!std::filesystem::is_regular_file(path, error))
			return { false, std::nullopt, fmt::format("cannot load {}: no such file", path.string()) };
		FilePieces file{ path };
		Elf64_Ehdr header{};
		if (!file.good() || !file.Read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
			header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
			header.e_shentsize != sizeof(Elf64_Shdr))
			return { false, std::nullopt, fmt::format("cannot load {}: not a 64-bit library", path.string()) };

		const auto section = [&](std::uint64_t index, Elf64_Shdr& out) {
			return index < header.e_shnum && file.Read(header.e_shoff + index * sizeof(Elf64_Shdr), out);
		};
		for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
			Elf64_Shdr symbols{};
			Elf64_Shdr strings{};
			std::string symbolBytes;
			std::string names;
			if (!section(i, symbols) || symbols.sh_type != SHT_DYNSYM || !section(symbols.sh_link, strings) ||
				strings.sh_type != SHT_STRTAB || !ReadSection(file, symbols, symbolBytes) || !ReadSection(file, strings, names))
				continue;
			for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= symbolBytes.size(); at += sizeof(Elf64_Sym)) {
				Elf64_Sym symbol{};
				std::memcpy(&symbol, symbolBytes.data() + at, sizeof(symbol));
				if (NameAt(names, symbol.st_name) != SKSE::kVersionDataName || symbol.st_shndx == SHN_UNDEF ||
					ELF64_ST_TYPE(symbol.st_info) != STT_OBJECT)
					continue;
				Elf64_Shdr holder{};
				if (symbol.st_shndx >= SHN_LORESERVE || !section(symbol.st_shndx, holder) || symbol.st_value < holder.sh_addr)
					break;
				const auto within = symbol.st_value - holder.sh_addr;
				if (within > holder.sh_size || holder.sh_size - within < sizeof(SKSE::PluginVersionData))
					break;
				SKSE::PluginVersionData data{};  // a record in zero-filled storage reads as zeros
				if (holder.sh_type != SHT_NOBITS && !file.Read(holder.sh_offset + within, data))
					break;
				return { true, data, {} };
			}
		}
		return { true, std::nullopt, {} };
	}
}
