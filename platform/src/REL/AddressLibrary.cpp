// Decoding the address library's formats from bytes in memory; no file access here.
#include "REL/AddressLibrary.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

namespace REL
{
	namespace
	{
		// The parts add up to it: 0x14 bytes of format and version, 64 of name, then three 4-byte
		// numbers, 20 + 64 + 12 = 96. The offset table starts right after.
		constexpr std::size_t kDenseHeaderSize = 0x60;
		constexpr std::size_t kDenseNameSize = 64;

		// A cursor over the file's bytes; every read says whether the bytes were there.
		class Reader
		{
		public:
			explicit Reader(std::span<const std::byte> bytes) noexcept : _bytes(bytes) {}

			[[nodiscard]] std::size_t position() const noexcept { return _position; }
			// The position advances only after a length check has passed, so it never exceeds the
			// size and this subtraction cannot wrap.
			[[nodiscard]] std::size_t remaining() const noexcept { return _bytes.size() - _position; }

			// A failed read leaves both `value` and the position as they were. T must be trivially
			// copyable, since its bytes are overwritten directly.
			template <class T>
			bool Read(T& value) noexcept
			{
				if (remaining() < sizeof(T))
					return false;
				std::memcpy(&value, _bytes.data() + _position, sizeof(T));  // little-endian, as x86-64
				_position += sizeof(T);
				return true;
			}

			bool ReadText(std::size_t length, std::string& text)
			{
				if (remaining() < length)
					return false;
				text.assign(reinterpret_cast<const char*>(_bytes.data() + _position), length);
				_position += length;
				return true;
			}

			// A value of the width a type nibble names, widened.
			template <class T>
			bool ReadAs(std::uint64_t& value) noexcept
			{
				// T is an unsigned type at each call, so widening fills with zeros: a byte of 0xFF
				// becomes 255.
				T narrow{};
				if (!Read(narrow))
					return false;
				value = narrow;
				return true;
			}

		private:
			std::span<const std::byte> _bytes;
			std::size_t _position{ 0 };
		};

		// The result carries no library, so entries decoded before the damage are dropped with it.
		// The format is kept for the caller's report.
		ParsedAddressLibrary Corrupt(std::int32_t format, std::string reason)
		{
			return { std::nullopt, AddressLibraryError::kCorrupt, std::move(reason), format, {} };
		}

		// Every format counts offsets in pointers of this size (formats 1 and 2 divide by it).
		bool PointerSizeHolds(std::int32_t pointerSize) noexcept { return pointerSize > 0; }

		std::string TrailingBytes(std::size_t count)
		{
			return fmt::format("{} bytes after the last entry are ignored", count);
		}

		// One value of an entry from its 3-bit coding: absolute (0 u64, 6 u16, 7 u32) or relative
		// to `base` (1 +1, 2 +u8, 3 -u8, 4 +u16, 5 -u16). Unsigned arithmetic wraps as the
		// writers' does.
		bool DecodeValue(Reader& reader, unsigned coding, std::uint64_t base, std::uint64_t& value) noexcept
		{
			// `base` is a copy, so a caller may pass one variable as both base and result, as
			// Delta does with its running id. With base 100, coding 3 and an operand byte of 4
			// give 96.
			std::uint64_t operand = 0;
			switch (coding) {
			case 0:
				return reader.ReadAs<std::uint64_t>(value);
			case 1:
				value = base + 1;
				return true;
			case 2:
				if (!reader.ReadAs<std::uint8_t>(operand))
					return false;
				value = base + operand;
				return true;
			case 3:
				if (!reader.ReadAs<std::uint8_t>(operand))
					return false;
				value = base - operand;
				return true;
			case 4:
				if (!reader.ReadAs<std::uint16_t>(operand))
					return false;
				value = base + operand;
				return true;
			case 5:
				if (!reader.ReadAs<std::uint16_t>(operand))
					return false;
				value = base - operand;
				return true;
			case 6:
				return reader.ReadAs<std::uint16_t>(value);
			case 7:
				return reader.ReadAs<std::uint32_t>(value);
			default:
				return false;
			}
		}
	}

	std::string AddressLibraryPath(const GameVersion& version)
	{
		return fmt::format("Data/SKSE/Plugins/{}-{}.bin", EraOf(version) == Era::kSE ? "version" : "versionlib",
			version.Joined('-'));
	}

	std::string AddressLibraryHeader::VersionText() const
	{
		return fmt::format("{}.{}.{}.{}", version[0], version[1], version[2], version[3]);
	}

	// Works on either storage: the dense table is indexed by id, the decoded list is searched by
	// halves and so must stay sorted by id.
	std::optional<std::uint64_t> AddressLibrary::Find(std::uint64_t id) const noexcept
	{
		if (_dense) {
			// Dense has checked that the table holds `count` offsets, so this test keeps the read
			// below inside the file's bytes.
			if (id >= _header.count)
				return std::nullopt;
			std::uint32_t offset = 0;
			// Copied rather than dereferenced, because the table is raw file bytes and its
			// alignment is not checked.
			std::memcpy(&offset, _dense + id * sizeof(offset), sizeof(offset));
			// A zero slot means that the id has no offset, so it gives the same answer as an id
			// past the end.
			return offset != 0 ? std::optional<std::uint64_t>{ offset } : std::nullopt;
		}
		// Among equal ids this lands on the first, which after Delta's stable sort is the one that
		// came first in the file.
		const auto it = std::lower_bound(_entries.begin(), _entries.end(), id,
			[](const Entry& entry, std::uint64_t value) { return entry.id < value; });
		if (it == _entries.end() || it->id != id)
			return std::nullopt;
		return it->offset;
	}

	// Both storages are walked in ascending id order. The dense walk skips zero slots as Find
	// does; the decoded list passes on each entry, repeated ids included.
	template <class F>
	void AddressLibrary::ForEach(F&& f) const
	{
		if (!_dense) {
			for (const auto& entry : _entries)
				f(entry.id, entry.offset);
			return;
		}
		for (std::uint64_t id = 0; id < _header.count; ++id) {
			std::uint32_t value = 0;
			std::memcpy(&value, _dense + id * sizeof(value), sizeof(value));
			if (value != 0)
				f(id, std::uint64_t{ value });
		}
	}

	std::vector<AddressLibrary::Entry> AddressLibrary::Entries() const
	{
		std::vector<Entry> entries;
		ForEach([&](std::uint64_t id, std::uint64_t offset) { entries.push_back({ id, offset }); });
		return entries;
	}

	std::optional<std::uint64_t> AddressLibrary::NextOffsetAbove(std::uint64_t offset) const noexcept
	{
		// Entries are sorted by id, not by offset; this runs at load only, in one pass.
		std::optional<std::uint64_t> next;
		ForEach([&](std::uint64_t, std::uint64_t candidate) {
			// The bound is strict, so `offset` itself never comes back. Above 0x10, candidates
			// 0x30, 0x10 and 0x20 set `next` to 0x30, skip the second, then lower it to 0x20. With
			// nothing above, the result stays empty.
			if (candidate > offset && (!next || candidate < *next))
				next = candidate;
		});
		return next;
	}

	// Each reader takes the library by value, fills its private fields and moves it into the
	// result only on success.
	struct AddressLibraryParser
	{
		// Entries are coded against the one before, so they must be decoded from the first on, in
		// file order; sorting has to wait until the last is read.
		static ParsedAddressLibrary Delta(Reader& reader, AddressLibrary library)
		{
			auto& header = library._header;
			const auto format = header.format;
			std::int32_t nameLength = 0;
			if (!reader.Read(nameLength))
				return Corrupt(format, "the file ends inside its header");
			if (nameLength < 0 || static_cast<std::size_t>(nameLength) > reader.remaining())
				return Corrupt(format, fmt::format("a module name of {} bytes", nameLength));
			std::int32_t count = 0;
			if (!reader.ReadText(static_cast<std::size_t>(nameLength), header.moduleName) || !reader.Read(header.pointerSize) ||
				!reader.Read(count))
				return Corrupt(format, "the file ends inside its header");
			if (!PointerSizeHolds(header.pointerSize))
				return Corrupt(format, fmt::format("a pointer size of {}", header.pointerSize));
			// Every entry takes at least its type byte, so a count above the bytes left is a lie.
			if (count < 0 || static_cast<std::size_t>(count) > reader.remaining())
				return Corrupt(format, fmt::format("{} entries counted in {} bytes", count, reader.remaining()));
			header.count = static_cast<std::uint64_t>(count);

			const auto pointerSize = static_cast<std::uint64_t>(header.pointerSize);
			auto& entries = library._entries;
			// The check above bounds this reservation: a damaged count can ask for no more entries
			// than the file has bytes left.
			entries.reserve(header.count);
			// Both start at 0, so a relative coding in the first entry counts from there.
			std::uint64_t id = 0;
			std::uint64_t offset = 0;
			for (std::uint64_t i = 0; i < header.count; ++i) {
				std::uint8_t type = 0;
				if (!reader.Read(type))
					return Corrupt(format, fmt::format("the file ends after {} of {} entries", i, count));
				// The low nibble codes the id, the high one the offset. Take type 0x91, a pointer
				// size of 8 and a previous entry of id 10 at 0x1000: id coding 1 gives 11, and
				// offset coding 9 is the scale bit plus coding 1, so 0x1000 / 8 + 1 = 0x201, times
				// 8 is 0x1008.
				const unsigned idCoding = type & 0x0F;
				const unsigned offsetCoding = type >> 4;
				if (idCoding > 7)
					return Corrupt(format, fmt::format("unhandled type {:#04x} in entry {}", type, i));
				// The high bit scales: the previous offset is counted in pointers, and so is the result.
				const bool scaled = (offsetCoding & 0x8) != 0;
				// The id's operand lies before the offset's in the file, so the id must be decoded
				// first.
				if (!DecodeValue(reader, idCoding, id, id) ||
					!DecodeValue(reader, offsetCoding & 0x7, scaled ? offset / pointerSize : offset, offset))
					return Corrupt(format, fmt::format("the file ends after {} of {} entries", i, count));
				if (scaled)
					offset *= pointerSize;
				entries.push_back({ id, offset });
			}
			std::vector<std::string> warnings;
			if (reader.remaining() != 0)
				warnings.push_back(TrailingBytes(reader.remaining()));

			// Stable, so that a repeated id keeps its entries in file order and finds the first.
			std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
			// Equal ids are neighbours after the sort, so comparing each with the one before finds
			// them all: 3, 3, 3 counts two repeats.
			std::size_t repeats = 0;
			std::optional<std::uint64_t> firstRepeat;
			for (std::size_t i = 1; i < entries.size(); ++i) {
				if (entries[i].id == entries[i - 1].id) {
					++repeats;
					if (!firstRepeat)
						firstRepeat = entries[i].id;
				}
			}
			if (firstRepeat)
				warnings.push_back(fmt::format("{} entries repeat an earlier id (the first is id {}); each id keeps its first "
											   "offset in the file",
					repeats, *firstRepeat));
			return { std::move(library), AddressLibraryError::kNone, {}, format, std::move(warnings) };
		}

		// No offset is copied: `_dense` points into `bytes`, so the caller must keep that buffer
		// as long as the library. IDDatabaseLoader keeps the mapped file for this format alone.
		static ParsedAddressLibrary Dense(std::span<const std::byte> bytes, AddressLibrary library)
		{
			auto& header = library._header;
			const auto format = header.format;
			if (bytes.size() < kDenseHeaderSize)
				return Corrupt(format, "the file ends inside its header");
			// The size check above covers the whole header, so the four reads below cannot run
			// short and their results are dropped.
			Reader reader{ bytes.subspan(0x14) };
			std::string name;
			std::int32_t dataFormat = 0;
			std::int32_t count = 0;
			(void)reader.ReadText(kDenseNameSize, name);
			(void)reader.Read(header.pointerSize);
			(void)reader.Read(dataFormat);
			(void)reader.Read(count);
			// The name field is padded with zeros; without one, `find` gives npos and all 64
			// characters are kept.
			header.moduleName = name.substr(0, name.find('\0'));
			if (!PointerSizeHolds(header.pointerSize))
				return Corrupt(format, fmt::format("a pointer size of {}", header.pointerSize));
			if (count < 0)
				return Corrupt(format, fmt::format("{} offsets counted", count));
			header.count = static_cast<std::uint64_t>(count);
			const auto table = bytes.size() - kDenseHeaderSize;
			// `count` is below 2^31, so four times it cannot overflow 64 bits.
			if (table < header.count * sizeof(std::uint32_t))
				return Corrupt(format, fmt::format("a table of {} bytes for {} offsets", table, count));
			std::vector<std::string> warnings;
			// 0 is the only data format there is (32-bit offsets); the script extender's reader
			// reads any other the same way.
			if (dataFormat != 0)
				warnings.push_back(fmt::format("data format {} is not known; its offsets are read as 32-bit ones", dataFormat));
			if (table > header.count * sizeof(std::uint32_t))
				warnings.push_back(TrailingBytes(table - header.count * sizeof(std::uint32_t)));
			library._dense = bytes.data() + kDenseHeaderSize;
			return { std::move(library), AddressLibraryError::kNone, {}, format, std::move(warnings) };
		}

		static ParsedAddressLibrary Parse(std::span<const std::byte> bytes)
		{
			Reader reader{ bytes };
			AddressLibrary library;
			auto& header = library._header;
			if (!reader.Read(header.format))
				return Corrupt(0, "the file ends inside its header");
			// Kept apart from corruption, so that the loader can name the format and list those it
			// reads.
			if (header.format != 1 && header.format != 2 && header.format != 5)
				return { std::nullopt, AddressLibraryError::kUnknownFormat, fmt::format("format {}", header.format), header.format, {} };
			for (auto& part : header.version) {
				if (!reader.Read(part))
					return Corrupt(header.format, "the file ends inside its header");
			}
			// Dense takes the whole file, as its table sits at a fixed place; Delta goes on with
			// this reader from where the version ended.
			if (header.format == 5)
				return AddressLibraryParser::Dense(bytes, std::move(library));
			return AddressLibraryParser::Delta(reader, std::move(library));
		}
	};

	ParsedAddressLibrary ParseAddressLibrary(std::span<const std::byte> bytes)
	{
		return AddressLibraryParser::Parse(bytes);
	}
}
