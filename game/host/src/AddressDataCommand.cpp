// The address-data command: the header of an address library file and the offsets of some ids,
// read by the same reader as the plug-in's.
#include "host/AddressDataCommand.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "REL/AddressLibrary.h"
#include "host/ExitCodes.h"

namespace host
{
	namespace
	{
		// Decimal, or hexadecimal after "0x".
		std::optional<std::uint64_t> ParseNumber(std::string_view text)
		{
			int base = 10;
			// std::from_chars does not accept a "0x" prefix even in base 16, so it is cut off
			// here: "0x1F" is read as "1F" in base 16, giving 31.
			if (text.starts_with("0x") || text.starts_with("0X")) {
				text.remove_prefix(2);
				base = 16;
			}
			std::uint64_t id = 0;
			const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, base);
			// The whole text must be consumed, so "12a" is refused, and so are "-1", a bare "0x"
			// and a number that does not fit in 64 bits.
			if (error != std::errc{} || end != text.data() + text.size() || text.empty())
				return std::nullopt;
			return id;
		}

		// The whole file, when it is a regular file that can be read: a pipe is never opened,
		// since opening one for reading would wait for a writer.
		std::optional<std::vector<std::byte>> ReadWhole(const std::filesystem::path& path)
		{
			// With an error code given, a path that cannot be examined counts as no regular file
			// instead of throwing.
			std::error_code error;
			if (!std::filesystem::is_regular_file(path, error))
				return std::nullopt;
			std::ifstream in(path, std::ios::binary);
			if (!in)
				return std::nullopt;
			std::vector<char> chars{ std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
			if (in.bad())
				return std::nullopt;
			// An empty file gives an empty vector, not a failure to read, so it is left to the
			// parser to refuse it with a reason.
			std::vector<std::byte> bytes(chars.size());
			std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
			return bytes;
		}

		// The module name as the file holds it, with every byte that is not plain printable text
		// (escape codes, NUL, bytes above 0x7E) and the backslash itself written as an escape.
		std::string Escaped(std::string_view text)
		{
			std::string shown;
			for (const char c : text) {
				// A plain char may be signed, and a byte such as 0xE9 would then be negative. As
				// an unsigned value it compares above 0x7E and prints as \xe9.
				const auto byte = static_cast<unsigned char>(c);
				// The backslash is doubled so that a name that really holds the four characters
				// \x1b cannot be mistaken for an escaped byte 0x1B.
				if (c == '\\')
					shown += "\\\\";
				else if (byte < 0x20 || byte > 0x7E)
					shown += fmt::format("\\x{:02x}", byte);
				else
					shown += c;
			}
			return shown;
		}

		// An unknown format gets no description, so the header line then shows the bare number.
		std::string_view Kind(std::int32_t format)
		{
			switch (format) {
			case 1:
				return " (delta-encoded, runtime 1.5.97)";
			case 2:
				return " (delta-encoded, runtime 1.6)";
			case 5:
				return " (dense table, runtime 1.7)";
			default:
				return "";
			}
		}
	}

	std::string AddressDataUsage(const std::string& program)
	{
		return fmt::format(
			"Usage: {} address-data FILE [ID...] [--image-size BYTES]\n"
			"  address-data  prints the header of an address library file (format, game version,\n"
			"                module name, pointer size, count), a warning for what the game reads\n"
			"                although its format has no room for it, and, for each ID, its offset\n"
			"                from the module base or \"absent\". Reads formats 1 and 2 (version-*.bin,\n"
			"                versionlib-*.bin of 1.6) and 5 (versionlib-*.bin of 1.7), by the file's\n"
			"                own format number.\n"
			"  --image-size  the game module's image size (decimal or 0x hex): offsets at or past\n"
			"                it are marked, as the plug-in refuses them, and counted over the file.\n",
			program);
	}

	// args[0] is the command's own name, args[1] the file, and the rest ids and options. The
	// arguments are all parsed before the file is touched, so a mistyped id ends with kExitUsage
	// even when the file is missing too.
	int RunAddressData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
	{
		if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) {
			out << AddressDataUsage("tarsivel-sim") << '\n' << kExitCodesText;
			return kExitOk;
		}
		if (args.size() < 2) {
			err << "tarsivel-sim address-data: needs a FILE\n\n" << AddressDataUsage("tarsivel-sim");
			return kExitUsage;
		}
		// Ids keep their command-line order and duplicates, and the answers below are printed in
		// the same way.
		std::vector<std::uint64_t> ids;
		std::optional<std::uint64_t> imageSize;
		for (std::size_t i = 2; i < args.size(); ++i) {
			if (args[i] == "--image-size") {
				// A missing value and an unreadable one both end up empty and share one message.
				// When the option is repeated the last size counts.
				imageSize = i + 1 < args.size() ? ParseNumber(args[i + 1]) : std::nullopt;
				if (!imageSize) {
					err << "tarsivel-sim address-data: --image-size needs a size in bytes\n";
					return kExitUsage;
				}
				// Steps over the size, which would otherwise be taken for an id in the next round.
				++i;
				continue;
			}
			const auto id = ParseNumber(args[i]);
			if (!id) {
				err << "tarsivel-sim address-data: not an id: " << args[i] << '\n';
				return kExitUsage;
			}
			ids.push_back(*id);
		}

		const auto& path = args[1];
		std::error_code error;
		// A missing file gets its own message. A folder, a pipe or a file without read permission
		// goes on to ReadWhole and is reported as unreadable.
		if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found) {
			err << "tarsivel-sim address-data: " << path << " does not exist\n";
			return kExitBadInput;
		}
		const auto file = ReadWhole(path);
		if (!file) {
			err << "tarsivel-sim address-data: cannot read " << path << '\n';
			return kExitBadInput;
		}
		// The parser is given a view of the bytes in `file`, which lives until the function
		// returns, so the view stays valid for as long as `parsed` is used.
		const auto parsed = REL::ParseAddressLibrary({ file->data(), file->size() });
		int status = kExitOk;
		if (!parsed.library) {
			err << "tarsivel-sim address-data: " << path << " is no address library we read: " << parsed.reason << '\n';
			// The status is kept rather than returned, so both branches leave through the one
			// return at the end.
			status = kExitBadInput;
		} else {
			const auto& header = parsed.library->header();
			out << "format: " << header.format << Kind(header.format) << '\n'
				<< "version: " << header.VersionText() << '\n'
				<< "module: " << Escaped(header.moduleName) << '\n'
				<< "pointer size: " << header.pointerSize << '\n'
				<< "count: " << header.count << '\n';
			for (const auto& warning : parsed.warnings)
				out << "warning: " << warning << '\n';
			if (imageSize) {
				// Counted over the file's entries, whether or not their ids were asked for.
				std::size_t outside = 0;
				std::optional<REL::AddressLibrary::Entry> first;
				for (const auto& entry : parsed.library->Entries()) {
					// An offset equal to the size is already outside: an image of 0x1000 bytes has
					// offsets 0 to 0xFFF.
					if (entry.offset >= *imageSize) {
						++outside;
						// The first in the order Entries() gives them, which need not be the
						// lowest offset.
						if (!first)
							first = entry;
					}
				}
				out << "outside an image of " << fmt::format("{:#x}", *imageSize) << " bytes: " << outside
					<< (outside == 1 ? " entry" : " entries")
					<< (first ? fmt::format(" (the first is id {} at {:#x})", first->id, first->offset) : std::string{}) << '\n';
			}
			for (const auto id : ids) {
				// An absent id is an answer, not an error: it is printed as such and the exit code
				// stays kExitOk.
				const auto offset = parsed.library->Find(id);
				out << id << ": " << (offset ? fmt::format("{:#x}", *offset) : std::string{ "absent" });
				if (offset && imageSize && *offset >= *imageSize)
					out << " (outside the image)";
				out << '\n';
			}
		}
		return status;
	}
}
