// The address library of the running version, read once from the game's Data folder. Every
// failure to read it is a fatal report: the plug-in cannot find anything in the game without it.
#include "REL/Relocation.h"

#include <atomic>
#include <mutex>

#include <fmt/format.h>

#include "REL/AddressLibrary.h"
#include "SKSE/Fatal.h"
#include "SKSE/detail/OS.h"

namespace REL
{
	namespace
	{
		struct Loaded
		{
			SKSE::detail::os::MappedFile file;  // kept for the dense table, which is read in place
			std::optional<AddressLibrary> library;
		};

		std::mutex& LoadLock() noexcept
		{
			static std::mutex lock;
			return lock;
		}

		std::atomic<bool> loaded{ false };

		Loaded& Current() noexcept
		{
			static Loaded current;
			return current;
		}
	}

	struct IDDatabaseLoader
	{
		static IDDatabase& Instance() noexcept
		{
			static IDDatabase database;
			return database;
		}

		static void Load()
		{
			const auto& version = Module::get().version();
			const auto path = AddressLibraryPath(version);
			auto file = SKSE::detail::os::MapFile(path);
			if (!file)
				SKSE::stl::report_and_fail(fmt::format("Failed to locate an appropriate address library with the path: {}", path));

			auto parsed = ParseAddressLibrary({ file->data, file->size });
			const auto expected = AddressLibraryFormat(version);
			std::string failure;
			if (parsed.error == AddressLibraryError::kUnknownFormat || (parsed.format != 0 && parsed.format != expected))
				failure = fmt::format("Unsupported address library format: {} in {}; game {} reads format {}", parsed.format,
					path, version.Joined('.'), expected);
			else if (parsed.error != AddressLibraryError::kNone)
				failure = fmt::format("Unsupported address library format: {} ({})", path, parsed.reason);
			else if (!parsed.library->header().IsVersion(version))
				failure = fmt::format("Address library version mismatch: {} is for {}, the game is {}", path,
					parsed.library->header().VersionText(), version.Joined('.'));
			if (!failure.empty()) {
				SKSE::detail::os::UnmapFile(*file);
				SKSE::stl::report_and_fail(failure);
			}

			auto& current = Current();
			current.library = std::move(parsed.library);
			// Decoded entries live in the library; only the dense table needs the bytes.
			if (expected == 5)
				current.file = *file;
			else
				SKSE::detail::os::UnmapFile(*file);
		}
	};

	IDDatabase& IDDatabase::get()
	{
		auto& database = IDDatabaseLoader::Instance();
		if (loaded.load(std::memory_order_acquire))
			return database;
		const std::lock_guard guard{ LoadLock() };
		if (!loaded.load(std::memory_order_relaxed)) {
			IDDatabaseLoader::Load();
			loaded.store(true, std::memory_order_release);
		}
		return database;
	}

	bool IDDatabase::contains(std::uint64_t id) const noexcept
	{
		const auto& library = Current().library;
		return library && library->Find(id).has_value();
	}

	std::size_t IDDatabase::offset(std::uint64_t id) const
	{
		// Stricter than a nearest-entry search: an absent id is never another id's offset.
		const auto& library = Current().library;
		const auto found = library ? library->Find(id) : std::nullopt;
		if (!found)
			SKSE::stl::report_and_fail(fmt::format("Failed to find the id within the address library: {}", id));
		return static_cast<std::size_t>(*found);
	}

	std::size_t IDDatabase::size() const noexcept
	{
		const auto& library = Current().library;
		return library ? static_cast<std::size_t>(library->header().count) : 0;
	}

	void IDDatabase::reset() noexcept
	{
		const std::lock_guard guard{ LoadLock() };
		auto& current = Current();
		current.library.reset();
		SKSE::detail::os::UnmapFile(current.file);
		loaded.store(false, std::memory_order_release);
		NextGeneration();
	}
}
