#pragma once
// The module image: the header (read only), the code (read and execute) and the data (read and
// write). On Linux it is a memory file named like the game's executable, mapped as one stretch
// of pages; on Windows the executable is the game, and the code and data are a section of its
// own (the header is the executable's). Offsets below are from the image's origin; the address
// data counts from the module's base (ModuleOffset).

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

		// Maps a fresh image for the module `name`, everything writable, the header filled in, and
		// returns the module's name. With `announce`, the name is told to the kit through
		// SKSE_RUNTIME. On Windows the module is this executable, under its own name and version
		// resource: another version throws. Throws on failure.
		std::string Map(const std::string& name, bool announce, const REL::GameVersion& version);
		// Header read only, code read and execute, data read and write.
		void Seal();
		void Unmap() noexcept;
		// Writes over any protection; code pages are left read and execute.
		void Write(std::uintptr_t address, std::span<const std::uint8_t> bytes);
		// A page of memory outside the module, readable, writable and executable, within 2 GB of
		// it: what another plug-in's branch pool is to the game. Mapped on first use, unmapped
		// with the image. Throws when there is no room.
		[[nodiscard]] std::uint8_t* Beside();

		// The module holding the image, as the kit finds it.
		[[nodiscard]] std::uintptr_t base() const noexcept { return _moduleBase; }
		[[nodiscard]] std::size_t size() const noexcept { return _moduleSize; }
		[[nodiscard]] std::uintptr_t at(std::size_t offset) const noexcept { return _origin + offset; }
		// A layout offset as the address data gives it: from the module's base.
		[[nodiscard]] std::uint64_t ModuleOffset(std::size_t offset) const noexcept { return at(offset) - _moduleBase; }
		template <class T>
		[[nodiscard]] T* as(std::size_t offset) const noexcept
		{
			return reinterpret_cast<T*>(_origin + offset);
		}

	private:
		// Code pages writable (and still executable), or read and execute again.
		static void ProtectCode(std::uintptr_t address, std::size_t size, bool writable);

		std::uintptr_t _origin{ 0 };
		std::uintptr_t _moduleBase{ 0 };
		std::size_t _moduleSize{ 0 };
		std::uint8_t* _beside{ nullptr };
	};
}
