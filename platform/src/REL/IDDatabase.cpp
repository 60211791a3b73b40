// The address data of the running version, read once from the game's Data folder.
#include "REL/Relocation.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>

#include <fmt/format.h>

#include "SKSE/Fatal.h"

namespace REL
{
	namespace
	{
		constexpr char kMagic[8] = { 'T', 'S', 'V', 'A', 'D', 'D', 'R', '\0' };
		constexpr std::uint32_t kFormat = 1;
		constexpr std::size_t kHeaderSize = 16;
		constexpr std::size_t kEntrySize = 16;

		std::mutex& LoadLock() noexcept
		{
			static std::mutex lock;
			return lock;
		}

		std::atomic<bool> loaded{ false };

		std::uint64_t ReadLE(const unsigned char* bytes, std::size_t count) noexcept
		{
			std::uint64_t value = 0;
			for (std::size_t i = count; i-- > 0;)
				value = value << 8 | bytes[i];
			return value;
		}
	}

	struct IDDatabaseLoader
	{
		static IDDatabase& Instance() noexcept
		{
			static IDDatabase database;
			return database;
		}

		static void Load(IDDatabase& database)
		{
			const auto path = fmt::format("Data/SKSE/Plugins/version-{}.bin", Module::get().version().Joined('-'));
			std::ifstream file{ path, std::ios::binary };
			if (!file)
				SKSE::stl::report_and_fail(fmt::format("Failed to locate an appropriate address library with the path: {}", path));

			const auto unsupported = [&] {
				SKSE::stl::report_and_fail(fmt::format("Unsupported address library format: {}", path));
			};
			unsigned char header[kHeaderSize];
			if (!file.read(reinterpret_cast<char*>(header), sizeof(header)) || std::memcmp(header, kMagic, sizeof(kMagic)) != 0 ||
				ReadLE(header + 8, 4) != kFormat)
				unsupported();

			const auto count = static_cast<std::size_t>(ReadLE(header + 12, 4));
			std::vector<IDDatabase::Entry> entries;
			entries.reserve(count);
			unsigned char record[kEntrySize];
			for (std::size_t i = 0; i < count; ++i) {
				if (!file.read(reinterpret_cast<char*>(record), sizeof(record)))
					unsupported();
				const IDDatabase::Entry entry{ ReadLE(record, 8), ReadLE(record + 8, 8) };
				if (!entries.empty() && entry.id <= entries.back().id)
					unsupported();
				entries.push_back(entry);
			}
			database._entries = std::move(entries);
		}
	};

	IDDatabase& IDDatabase::get()
	{
		auto& database = IDDatabaseLoader::Instance();
		if (loaded.load(std::memory_order_acquire))
			return database;
		const std::lock_guard guard{ LoadLock() };
		if (!loaded.load(std::memory_order_relaxed)) {
			IDDatabaseLoader::Load(database);
			loaded.store(true, std::memory_order_release);
		}
		return database;
	}

	bool IDDatabase::contains(std::uint64_t id) const noexcept
	{
		const auto it = std::lower_bound(_entries.begin(), _entries.end(), id,
			[](const Entry& entry, std::uint64_t value) { return entry.id < value; });
		return it != _entries.end() && it->id == id;
	}

	std::size_t IDDatabase::offset(std::uint64_t id) const
	{
		const auto it = std::lower_bound(_entries.begin(), _entries.end(), id,
			[](const Entry& entry, std::uint64_t value) { return entry.id < value; });
		if (it == _entries.end() || it->id != id)
			SKSE::stl::report_and_fail(fmt::format("Failed to find the id within the address library: {}", id));
		return static_cast<std::size_t>(it->offset);
	}

	void IDDatabase::reset() noexcept
	{
		const std::lock_guard guard{ LoadLock() };
		IDDatabaseLoader::Instance()._entries.clear();
		loaded.store(false, std::memory_order_release);
		NextGeneration();
	}
}
