// A PE file, as the doctor reads a player's SkyrimSE.exe and Tarsivel.dll: the headers and the
// section table, the version resource, the exports the loaders look up, and the code sections.
// It must refuse with a reason or answer within the bytes (ASan); every section it accepts lies
// in the file, the code it reads is no longer than the file, and the whole reading costs a
// small multiple of the file's length however much the file claims.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FatalTrap.h"
#include "pe/Reader.h"

namespace
{
	// The bytes the reader asked for.
	class CountingSource final : public pe::Source
	{
	public:
		explicit CountingSource(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}
		[[nodiscard]] std::uint64_t size() const noexcept override { return _bytes.size(); }
		bool Read(std::uint64_t offset, void* out, std::uint64_t count) override
		{
			read += count;
			return _bytes.Read(offset, out, count);
		}
		using Source::Read;
		std::uint64_t read{ 0 };

	private:
		pe::MemorySource _bytes;
	};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	CountingSource source{ { data, size } };
	auto opened = pe::Image::Open(source);
	if (!opened.image) {
		if (opened.error.empty())
			fuzz::Fail("a refusal without a reason");
		return 0;
	}
	auto& image = *opened.image;
	for (const auto& section : image.headers().sections) {
		if (section.rawSize != 0 && !source.Holds(section.rawOffset, section.rawSize))
			fuzz::Fail("a section accepted beyond the end of the file", section.name);
		if (const auto offset = image.FileOffsetOf(section.virtualAddress); offset && *offset >= size)
			fuzz::Fail("a file offset past the end of the file", std::to_string(*offset));
	}
	const auto version = image.ReadVersion();
	if (version.file && !version.error.empty())
		fuzz::Fail("a version with an error", version.error);
	for (const char* name : { "SKSEPlugin_Version", "SKSEPlugin_Query", "SKSEPlugin_Load" }) {
		const auto found = image.FindExport(name);
		if (found.rva && !found.error.empty())
			fuzz::Fail("an export with an error", found.error);
	}
	const auto code = image.ReadCode(8);
	std::uint64_t total = 0;
	for (const auto& section : code.sections)
		total += section.bytes.size();
	if (total > size)
		fuzz::Fail("more code than the file holds", std::to_string(total));
	if (source.read > 8 * std::uint64_t{ size } + 8192)
		fuzz::Fail("a reading that costs more than the file's length allows",
			std::to_string(source.read) + " bytes read of " + std::to_string(size));
	return 0;
}
