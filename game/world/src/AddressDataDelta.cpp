// The delta-encoded address library (formats 1 and 2): each entry's id and offset are coded
// against the previous entry's, in as few bytes as the codings allow.
#include <stdexcept>
#include <string>

#include "sim/AddressData.h"

namespace sim
{
	namespace
	{
		// Appends the low `count` bytes of `value`, lowest byte first. A count of 0 appends
		// nothing, which is how coding 1 ends up with no operand.
		void Put(std::string& bytes, std::uint64_t value, std::size_t count)
		{
			for (std::size_t i = 0; i < count; ++i)
				bytes.push_back(static_cast<char>(value >> (8 * i)));
		}

		// The operand bytes of a 3-bit coding: 0 u64, 1 none (+1), 2/3 u8, 4/5 u16, 6 u16, 7 u32.
		constexpr std::size_t kOperandSize[8] = { 8, 0, 1, 1, 2, 2, 2, 4 };

		// Whether `coding` turns `base` into `value`, and the operand it takes.
		bool Fits(unsigned coding, std::uint64_t base, std::uint64_t value, std::uint64_t& operand)
		{
			// The differences are unsigned and wrap when `value` lies on the wrong side of `base`;
			// the comparison in the return then rejects them, so `operand` means something only
			// when the result is true. From 100, coding 2 holds 103 as 3 and coding 3 holds 98 as
			// 2.
			switch (coding) {
			case 0: operand = value; return true;
			case 1: operand = 0; return value == base + 1;
			case 2: operand = value - base; return value >= base && operand <= 0xFF;
			case 3: operand = base - value; return value <= base && operand <= 0xFF;
			case 4: operand = value - base; return value >= base && operand <= 0xFFFF;
			case 5: operand = base - value; return value <= base && operand <= 0xFFFF;
			case 6: operand = value; return value <= 0xFFFF;
			case 7: operand = value; return value <= 0xFFFFFFFF;
			default: return false;
			}
		}

		unsigned Shortest(std::uint64_t base, std::uint64_t value, std::size_t& size)
		{
			// Coding 0 holds any value, so the search has an answer before it starts.
			unsigned best = 0;
			std::uint64_t operand = 0;
			for (unsigned coding = 1; coding < 8; ++coding) {
				// Only a strictly shorter coding replaces the best, so ties keep the lowest
				// number. From 1000, the value 1300 fits codings 4 and 6 in two bytes each, and 4
				// is kept.
				if (Fits(coding, base, value, operand) && kOperandSize[coding] < kOperandSize[best])
					best = coding;
			}
			size = kOperandSize[best];
			return best;
		}

		std::uint8_t ShortestType(std::uint64_t previousId, std::uint64_t previousOffset, std::uint64_t pointerSize,
			const AddressEntry& entry)
		{
			std::size_t idSize = 0;
			std::size_t plainSize = 0;
			const auto id = Shortest(previousId, entry.id, idSize);
			auto offset = Shortest(previousOffset, entry.offset, plainSize);
			// Scaling divides both offsets by the pointer size, which loses nothing only for an
			// exact multiple. With size 8, going from 0x1000 to 0x1400 is a step of 0x400 in two
			// bytes plain, but 0x80 in one byte scaled: coding 2 becomes 0xA.
			if (entry.offset % pointerSize == 0) {
				std::size_t scaledSize = 0;
				const auto scaled = Shortest(previousOffset / pointerSize, entry.offset / pointerSize, scaledSize);
				if (scaledSize < plainSize)
					offset = scaled | 0x8;
			}
			return static_cast<std::uint8_t>(offset << 4 | id);
		}
	}

	// With `types` empty the shortest type is worked out for each entry; otherwise entry i is
	// forced into types[i], and one that cannot hold it throws.
	std::string DeltaAddressBytes(std::int32_t format, const AddressHeader& header, std::span<const AddressEntry> entries,
		std::span<const std::uint8_t> types)
	{
		if (!types.empty() && types.size() != entries.size())
			throw std::invalid_argument("sim: one type byte per address entry");
		// The pointer size is a divisor below, and a negative one would turn into a huge unsigned
		// number.
		if (header.pointerSize <= 0)
			throw std::invalid_argument("sim: the pointer size must be positive");
		std::string bytes;
		Put(bytes, static_cast<std::uint32_t>(format), 4);
		for (const auto part : { header.version.major, header.version.minor, header.version.build, header.version.sub })
			Put(bytes, part, 4);
		Put(bytes, header.moduleName.size(), 4);
		bytes += header.moduleName;
		Put(bytes, static_cast<std::uint32_t>(header.pointerSize), 4);
		Put(bytes, entries.size(), 4);

		const auto pointerSize = static_cast<std::uint64_t>(header.pointerSize);
		std::uint64_t id = 0;
		std::uint64_t offset = 0;
		for (std::size_t i = 0; i < entries.size(); ++i) {
			const auto& entry = entries[i];
			const auto type = types.empty() ? ShortestType(id, offset, pointerSize, entry) : types[i];
			const unsigned idCoding = type & 0x0F;
			const unsigned offsetCoding = (type >> 4) & 0x7;
			const bool scaled = (type & 0x80) != 0;
			std::uint64_t idOperand = 0;
			std::uint64_t offsetOperand = 0;
			const auto base = scaled ? offset / pointerSize : offset;
			const auto value = scaled ? entry.offset / pointerSize : entry.offset;
			// The id coding is a whole nibble, so 8 to 15 must be refused before it indexes
			// kOperandSize; the offset coding is already masked to three bits.
			if (idCoding > 7 || !Fits(idCoding, id, entry.id, idOperand) || (scaled && entry.offset % pointerSize != 0) ||
				!Fits(offsetCoding, base, value, offsetOperand))
				throw std::invalid_argument("sim: type " + std::to_string(type) + " cannot hold address entry " +
											std::to_string(entry.id));
			bytes.push_back(static_cast<char>(type));
			Put(bytes, idOperand, kOperandSize[idCoding]);
			Put(bytes, offsetOperand, kOperandSize[offsetCoding]);
			// The bases are kept unscaled, so the next entry may be scaled or not whatever this
			// one was.
			id = entry.id;
			offset = entry.offset;
		}
		return bytes;
	}
}
