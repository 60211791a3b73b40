#pragma once
// A game module image fabricated by a test, in the layout the loader's game uses: a memory file
// named like the executable. Address data is written with the game's own writers (sim/AddressData.h).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "REL/Version.h"

namespace support
{
	class FakeModule
	{
	public:
		// Maps `size` bytes named `name` (also exported as SKSE_RUNTIME) with the header filled in.
		FakeModule(std::string name, REL::GameVersion version, std::size_t size = 1 << 20);
		~FakeModule();
		FakeModule(const FakeModule&) = delete;
		FakeModule& operator=(const FakeModule&) = delete;

		[[nodiscard]] std::uintptr_t base() const noexcept { return _base; }
		[[nodiscard]] std::size_t size() const noexcept { return _size; }

	private:
		std::uintptr_t _base{ 0 };
		std::size_t _size{ 0 };
	};

	// A page mapped shared from a read-only file, so its protection can never become writable.
	class ReadOnlyFilePage
	{
	public:
		explicit ReadOnlyFilePage(const std::filesystem::path& folder, unsigned char fill);
		~ReadOnlyFilePage();
		ReadOnlyFilePage(const ReadOnlyFilePage&) = delete;
		ReadOnlyFilePage& operator=(const ReadOnlyFilePage&) = delete;
		[[nodiscard]] std::uintptr_t address() const noexcept { return _address; }
		[[nodiscard]] std::size_t size() const noexcept { return _size; }

	private:
		std::uintptr_t _address{ 0 };
		std::size_t _size{ 0 };
	};

	// Anonymous pages with the given protection, e.g. PROT_READ only; near `hint` if possible.
	class Pages
	{
	public:
		Pages(std::size_t size, bool readable, bool writable, bool executable, std::uintptr_t hint = 0);
		~Pages();
		Pages(const Pages&) = delete;
		Pages& operator=(const Pages&) = delete;
		[[nodiscard]] std::uintptr_t address() const noexcept { return _address; }
		[[nodiscard]] std::size_t size() const noexcept { return _size; }

	private:
		std::uintptr_t _address{ 0 };
		std::size_t _size{ 0 };
	};

	// mprotect for fixtures.
	void SetProtection(std::uintptr_t address, std::size_t size, bool readable, bool writable, bool executable);

	void Unmap(std::uintptr_t address, std::size_t size);

	// The protection letters ("r-xp") /proc/self/maps shows for the page holding `address`.
	[[nodiscard]] std::string PageProtection(std::uintptr_t address);
}
