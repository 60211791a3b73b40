#pragma once
// Reading a 64-bit PE file without the system's loader, on any system: its headers and section
// table, an export by name, its version resource and its code. Nothing in the file is trusted:
// every count is bounded by the bytes the file holds for it, resource directories are followed
// at most three levels deep and never twice, and a name is found by a binary search of the
// sorted name table, so a hostile file costs about its own length however much it claims.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pe/Source.h"

namespace pe
{
	inline constexpr std::uint16_t kMachineAmd64 = 0x8664;
	inline constexpr std::uint16_t kMagicPe32Plus = 0x20B;
	inline constexpr std::uint16_t kFileDll = 0x2000;
	inline constexpr std::uint32_t kSectionCode = 0x20;
	inline constexpr std::uint32_t kSectionData = 0x40;
	inline constexpr std::uint32_t kSectionUninitialised = 0x80;
	inline constexpr std::uint32_t kSectionExecute = 0x20000000;
	inline constexpr std::uint32_t kSectionRead = 0x40000000;
	inline constexpr std::uint32_t kSectionWrite = 0x80000000;
	inline constexpr std::size_t kDirectoryExport = 0;
	inline constexpr std::size_t kDirectoryResource = 2;
	inline constexpr std::uint32_t kResourceVersion = 16;
	inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

	struct Section
	{
		std::string name;  // up to 8 bytes, as stored
		std::uint32_t virtualAddress{ 0 };
		std::uint32_t virtualSize{ 0 };
		std::uint32_t rawSize{ 0 };
		std::uint32_t rawOffset{ 0 };
		std::uint32_t characteristics{ 0 };

		// Mapped executable, as the loader maps it.
		[[nodiscard]] bool Executable() const noexcept { return (characteristics & kSectionExecute) != 0; }
		// The addresses it covers in the image: its virtual size, or its raw size when that is 0.
		[[nodiscard]] std::uint64_t Extent() const noexcept { return virtualSize != 0 ? virtualSize : rawSize; }
	};

	struct DataDirectory
	{
		std::uint32_t rva{ 0 };
		std::uint32_t size{ 0 };
	};

	struct Headers
	{
		std::uint16_t machine{ 0 };
		std::uint16_t characteristics{ 0 };
		std::uint32_t timeDateStamp{ 0 };
		std::uint64_t imageBase{ 0 };
		std::uint32_t sizeOfImage{ 0 };
		std::uint32_t sizeOfHeaders{ 0 };
		std::vector<DataDirectory> directories;  // at most 16
		std::vector<Section> sections;
	};

	// The four parts of a fixed file info's version: FileVersionMS (major << 16 | minor) and
	// FileVersionLS (build << 16 | sub).
	struct FileVersion
	{
		std::uint16_t major{ 0 };
		std::uint16_t minor{ 0 };
		std::uint16_t build{ 0 };
		std::uint16_t sub{ 0 };
		[[nodiscard]] std::string Text() const;  // "1.6.1170.0"
		friend constexpr bool operator==(const FileVersion&, const FileVersion&) = default;
	};

	// One stretch of code: the address its first byte has in the image, and its stored bytes.
	struct CodeSection
	{
		std::uint32_t rva{ 0 };
		std::vector<std::uint8_t> bytes;
	};

	// A PE file opened over a source that outlives it. Each lookup gives its answer or, for a
	// file that contradicts itself, the reason in words (`error`).
	class Image
	{
	public:
		struct Opened;
		// The headers and the section table, checked against the file's size.
		[[nodiscard]] static Opened Open(Source& source);

		[[nodiscard]] const Headers& headers() const noexcept { return _headers; }
		// The section that covers `rva`; null when none does.
		[[nodiscard]] const Section* Holding(std::uint64_t rva) const noexcept;
		// Where `rva` is stored in the file; none when no section stores it.
		[[nodiscard]] std::optional<std::uint64_t> FileOffsetOf(std::uint64_t rva) const noexcept;
		// Whether `count` bytes from `rva` are stored in the file (not the zeros a section has
		// beyond its raw data): what bounds a table's claimed length.
		[[nodiscard]] bool Stores(std::uint64_t rva, std::uint64_t count) const noexcept;
		// `count` bytes at `rva` as the loader maps them: a section beyond its raw data reads as
		// zeros. False when they are not all in one section.
		bool ReadRva(std::uint64_t rva, void* out, std::uint64_t count);
		template <class T>
		bool ReadRva(std::uint64_t rva, T& value)
		{
			return ReadRva(rva, &value, sizeof(T));
		}

		struct Export
		{
			std::optional<std::uint32_t> rva;  // none: no such export (or it forwards elsewhere)
			std::string error;
		};
		// The export named `name`, by a binary search of the sorted name table. Tables that cannot
		// be read find nothing, as the system's loader finds nothing in them; a name table longer
		// than the file is an error.
		[[nodiscard]] Export FindExport(std::string_view name);

		struct Version
		{
			std::optional<FileVersion> file;  // none: the file has no version resource
			std::optional<FileVersion> product;
			std::string error;
		};
		// The fixed file info of the version resource (type 16, name 1 or the first, the first
		// language).
		[[nodiscard]] Version ReadVersion();

		struct Code
		{
			std::vector<CodeSection> sections;
			std::string error;
		};
		// The stored bytes of the first `most` executable sections inside the image
		// (SizeOfImage), as a module's code is found in memory.
		[[nodiscard]] Code ReadCode(std::size_t most);

	private:
		explicit Image(Source& source) : _source(&source) {}
		Source* _source;
		Headers _headers;
	};

	struct Image::Opened
	{
		std::optional<Image> image;
		std::string error;  // why the file is no 64-bit PE file, when image is empty
	};
}
