#pragma once
// Fixtures for the Windows suite: pages with a chosen protection, their protection as the
// system reports it, a recorder in place of MessageBoxA, and a loaded plug-in's Documents
// folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace wintest
{
	// PAGE_* values, so that callers need not include windows.h.
	enum class Access : unsigned long
	{
		kNone = 0x01,
		kRead = 0x02,
		kReadWrite = 0x04,
		kExecute = 0x10,
		kReadExecute = 0x20,
		kReadWriteExecute = 0x40,
	};

	// Committed pages filled with 0xCC, then given `access`.
	class Pages
	{
	public:
		Pages(std::size_t size, Access access);
		~Pages();
		Pages(const Pages&) = delete;
		Pages& operator=(const Pages&) = delete;
		[[nodiscard]] std::uintptr_t address() const noexcept { return _address; }

	private:
		std::uintptr_t _address{ 0 };
	};

	void SetAccess(std::uintptr_t address, std::size_t size, Access access);
	// The protection of the page at `address`; kNone also when it is not committed.
	[[nodiscard]] Access AccessOf(std::uintptr_t address);
	[[nodiscard]] bool Committed(std::uintptr_t address);
	void Decommit(std::uintptr_t address, std::size_t size);

	// A view of a read-only file section: the system never lets it become writable.
	class ReadOnlyView
	{
	public:
		ReadOnlyView(const std::filesystem::path& file, unsigned char fill);
		~ReadOnlyView();
		ReadOnlyView(const ReadOnlyView&) = delete;
		ReadOnlyView& operator=(const ReadOnlyView&) = delete;
		[[nodiscard]] std::uintptr_t address() const noexcept { return _address; }

	private:
		void* _file{ nullptr };
		void* _section{ nullptr };
		std::uintptr_t _address{ 0 };
	};

	// This executable: its base and SizeOfImage.
	[[nodiscard]] std::uintptr_t OwnBase();
	[[nodiscard]] std::size_t OwnImageSize();
	[[nodiscard]] std::string OwnFileName();

	// From here on, MessageBoxA prints "message box <caption>: <text>" on stderr and returns
	// IDOK, for death tests to match.
	void RecordMessageBoxes();

	// From here on the loaded `module` is told that the Documents folder is `folder`, as the
	// game tells a plug-in: its import slot for SHGetKnownFolderPath answers so. Nothing else
	// in the system, the registry least of all, sees it.
	void TellDocuments(void* module, const std::filesystem::path& folder);

	[[nodiscard]] std::string ReadFile(const std::filesystem::path& path);
}
