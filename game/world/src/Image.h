#pragma once
// The module image: a memory file named like the game's executable, mapped as one stretch of
// pages — the header (read only), the code (read and execute) and the data (read and write).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "REL/Version.h"

namespace sim
{
	struct ImageLayout
	{
		static constexpr std::size_t kPage = 0x1000;
		static constexpr std::size_t kCode = 0x1000;
		static constexpr std::size_t kCodeSize = 0x7000;
		static constexpr std::size_t kData = kCode + kCodeSize;
		static constexpr std::size_t kDataSize = 0x1000;
		static constexpr std::size_t kSize = kData + kDataSize;

		// Within the code: 16-byte jump slots, then one page per site-holding function.
		static constexpr std::size_t kJumpSlots = kCode;
		static constexpr std::size_t kJumpSlotCount = 64;
		static constexpr std::size_t kEntryChecks = kCode + 0x800;  // after the last jump slot
		static constexpr std::size_t kDamageFunction = kCode + 0x1000;
		static constexpr std::size_t kImpactFunction = kCode + 0x2000;
		static constexpr std::size_t kProjectileFunction = kCode + 0x3000;
		static constexpr std::size_t kHitFunction = kCode + 0x4000;
		static constexpr std::size_t kScratch = kCode + 0x5000;
		static constexpr std::size_t kScratchSize = 0x2000;

		// Within the data: the global slots, the camera matrix, the damage function's words.
		static constexpr std::size_t kGlobals = kData;
		static constexpr std::size_t kGlobalCount = 8;
		static constexpr std::size_t kMatrix = kData + 0x80;
		static constexpr std::size_t kSavedRsp = kData + 0x100;
		static constexpr std::size_t kSavedHit = kData + 0x108;
		static constexpr std::size_t kMismatch = kData + 0x110;
		static constexpr std::size_t kRuns = kData + 0x118;
		static constexpr std::size_t kMisaligned = kData + 0x120;
	};

	class Image
	{
	public:
		Image() = default;
		Image(const Image&) = delete;
		Image& operator=(const Image&) = delete;
		~Image() { Unmap(); }

		// Maps a fresh image, everything writable, the header filled in. Throws on failure.
		void Map(const std::string& name, const REL::GameVersion& version);
		// Header read only, code read and execute, data read and write.
		void Seal();
		void Unmap() noexcept;
		// Writes over any protection; code pages are left read and execute.
		void Write(std::uintptr_t address, std::span<const std::uint8_t> bytes);

		[[nodiscard]] std::uintptr_t base() const noexcept { return _base; }
		[[nodiscard]] std::size_t size() const noexcept { return ImageLayout::kSize; }
		[[nodiscard]] std::uintptr_t at(std::size_t offset) const noexcept { return _base + offset; }
		template <class T>
		[[nodiscard]] T* as(std::size_t offset) const noexcept
		{
			return reinterpret_cast<T*>(_base + offset);
		}

	private:
		std::uintptr_t _base{ 0 };
	};
}
