// The address library of the running version, read once from the game's Data folder. The file's
// own format number chooses its reader, as the script extender's kit does. Every failure to read
// it is a fatal report: the plug-in cannot find anything in the game without it. Whatever the
// file holds beyond its format is read with a warning line.
#include "REL/Relocation.h"

#include <atomic>
#include <mutex>

#include <fmt/format.h>

#include "REL/AddressLibrary.h"
#include "SKSE/Fatal.h"
#include "SKSE/Log.h"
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
			std::string failure;
			if (parsed.error == AddressLibraryError::kUnknownFormat)
				failure = fmt::format("Unsupported address library format: {} in {}; formats 1, 2 and 5 are read", parsed.format,
					path);
			else if (parsed.error != AddressLibraryError::kNone)
				failure = fmt::format("Unsupported address library format: {} ({})", path, parsed.reason);
			else if (!parsed.library->header().IsVersion(version))
				failure = fmt::format("Address library version mismatch: {} is for {}, the game is {}", path,
					parsed.library->header().VersionText(), version.Joined('.'));
			if (!failure.empty()) {
				SKSE::detail::os::UnmapFile(*file);
				SKSE::stl::report_and_fail(failure);
			}

			for (const auto& warning : parsed.warnings)
				SKSE::log::warn("Address library {}: {}", path, warning);

			auto& current = Current();
			current.library = std::move(parsed.library);
			// Decoded entries live in the library; only the dense table needs the bytes.
			if (parsed.format == 5)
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
		// A corrupt file must not send the plug-in outside the game's image.
		const auto image = Module::get().size();
		if (*found >= image)
			SKSE::stl::report_and_fail(fmt::format(
				"The address library's offset for id {} ({:#x}) lies outside the game module, whose image is {:#x} bytes", id,
				*found, image));
		return static_cast<std::size_t>(*found);
	}

	std::optional<std::size_t> IDDatabase::NextOffsetAbove(std::size_t offset) const noexcept
	{
		const auto& library = Current().library;
		const auto next = library ? library->NextOffsetAbove(offset) : std::nullopt;
		return next ? std::optional<std::size_t>{ static_cast<std::size_t>(*next) } : std::nullopt;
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
