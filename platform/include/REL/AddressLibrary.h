#pragma once
// The address library: the file that maps each address id to an offset from the game module's
// base, one file per game version. Three formats are read:
//   1 and 2  header (format; version[4]; nameLen; name; pointerSize; addressCount), then
//            addressCount delta-encoded entries, sorted by id after decoding (1 ships with SE,
//            file version-*.bin; 2 with 1.6.x, versionlib-*.bin);
//   5        a 96-byte header, then a dense u32 table indexed by id, 0 meaning absent
//            (1.7.x, versionlib-*.bin).
// The file's own format number chooses the reader, whatever the runtime.
// Parsing never trusts a count in the header: every count is checked against the bytes there are.
// What the script extender's own reader accepts loads here too, with a warning: repeated ids,
// bytes after the last entry, a dense table's unknown data format.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "REL/Version.h"

namespace REL
{
	// "Data/SKSE/Plugins/version-1-5-97-0.bin" (SE) or "Data/SKSE/Plugins/versionlib-1-6-1170-0.bin".
	[[nodiscard]] std::string AddressLibraryPath(const GameVersion& version);

	struct AddressLibraryHeader
	{
		std::int32_t format{ 0 };
		std::array<std::uint32_t, 4> version{};
		std::string moduleName;
		std::int32_t pointerSize{ 0 };
		std::uint64_t count{ 0 };  // entries (1, 2) or table slots (5)

		[[nodiscard]] bool IsVersion(const GameVersion& game) const noexcept
		{
			return version == std::array<std::uint32_t, 4>{ game.major, game.minor, game.build, game.sub };
		}
		[[nodiscard]] std::string VersionText() const;  // "1.6.1170.0"
	};

	// A parsed file. The dense table is read in place: the bytes given to the parser must
	// outlive it.
	class AddressLibrary
	{
	public:
		struct Entry
		{
			std::uint64_t id;
			std::uint64_t offset;
		};

		[[nodiscard]] const AddressLibraryHeader& header() const noexcept { return _header; }
		// The offset from the module base; nullopt when the id is absent. A repeated id finds its
		// first offset in the file.
		[[nodiscard]] std::optional<std::uint64_t> Find(std::uint64_t id) const noexcept;
		// The lowest offset of any entry above `offset`: where the next function or object
		// begins. Nullopt when none lies above it.
		[[nodiscard]] std::optional<std::uint64_t> NextOffsetAbove(std::uint64_t offset) const noexcept;
		// Every entry, by ascending id (a dense table's present slots).
		[[nodiscard]] std::vector<Entry> Entries() const;

	private:
		AddressLibraryHeader _header;
		std::vector<Entry> _entries;  // formats 1 and 2, ascending ids, repeats in file order
		const std::byte* _dense{ nullptr };  // format 5: header.count little-endian u32

		// Calls f(id, offset) for each entry, by ascending id.
		template <class F>
		void ForEach(F&& f) const;

		friend struct AddressLibraryParser;
	};

	enum class AddressLibraryError
	{
		kNone,
		kUnknownFormat,  // a format number this reader does not know
		kCorrupt,        // short, over-long, or an entry it cannot decode
	};

	struct ParsedAddressLibrary
	{
		std::optional<AddressLibrary> library;
		AddressLibraryError error{ AddressLibraryError::kNone };
		std::string reason;  // in words, when there is an error
		std::int32_t format{ 0 };  // the file's format number, when it has one
		std::vector<std::string> warnings;  // what was read although the script extender's format has no room for it
	};

	[[nodiscard]] ParsedAddressLibrary ParseAddressLibrary(std::span<const std::byte> bytes);
}
