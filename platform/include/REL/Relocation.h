#pragma once
// Game addresses: the game module, its address data, and typed access to what they name.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "REL/Version.h"

// Every boundary with the game's own code uses the Windows x64 convention.
#if defined(_WIN32)
#	define GAME_ABI
#else
#	define GAME_ABI __attribute__((ms_abi))
#endif

namespace REL
{
	// The game executable mapped in this process: on Windows the process's own image.
	class Module
	{
	public:
		// A stretch of the module that holds code (an executable section).
		struct Section
		{
			std::uintptr_t address{ 0 };
			std::size_t size{ 0 };
		};

		// Located on first use; fatal when it cannot be found.
		[[nodiscard]] static Module& get();

		[[nodiscard]] std::uintptr_t base() const noexcept { return _base; }
		[[nodiscard]] std::size_t size() const noexcept { return _size; }
		// The executable's own file version: the one source of the running version in the kit.
		[[nodiscard]] const GameVersion& version() const noexcept { return _version; }
		[[nodiscard]] const std::string& name() const noexcept { return _name; }
		[[nodiscard]] std::span<const Section> code() const noexcept { return { _code.data(), _codeCount }; }

		// Tests load a fresh game into the same process.
		static void reset() noexcept;

	private:
		std::uintptr_t _base{ 0 };
		std::size_t _size{ 0 };
		GameVersion _version{};
		std::string _name;
		std::array<Section, 8> _code{};
		std::size_t _codeCount{ 0 };
		friend struct ModuleLoader;
	};

	// The address library of the running version (REL/AddressLibrary.h): entry id -> offset from
	// the module base. Read once; the dense table of 1.7.x stays mapped and is read in place.
	class IDDatabase
	{
	public:
		// Fatal when the file is missing, of another format or version, short or corrupt.
		[[nodiscard]] static IDDatabase& get();
		// Fatal "Failed to find the id within the address library: {}" when absent, and fatal too
		// when the offset lies outside the game module's image.
		[[nodiscard]] std::size_t offset(std::uint64_t id) const;
		[[nodiscard]] bool contains(std::uint64_t id) const noexcept;
		// Where the next entry above `offset` begins (AddressLibrary::NextOffsetAbove).
		[[nodiscard]] std::optional<std::size_t> NextOffsetAbove(std::size_t offset) const noexcept;
		static void reset() noexcept;

		// Entries of a delta-encoded file, or slots of a dense table (absent ones included).
		[[nodiscard]] std::size_t size() const noexcept;

	private:
		friend struct IDDatabaseLoader;
	};

	// Bumped whenever the module or its address data is forgotten, so cached addresses
	// know to look again (tests load a fresh game into the same process).
	[[nodiscard]] std::uint64_t Generation() noexcept;
	void NextGeneration() noexcept;

	class ID
	{
	public:
		constexpr explicit ID(std::uint64_t id) noexcept : _id(id) {}
		[[nodiscard]] std::uintptr_t address() const { return Module::get().base() + offset(); }
		[[nodiscard]] std::size_t offset() const { return IDDatabase::get().offset(_id); }
		[[nodiscard]] constexpr std::uint64_t id() const noexcept { return _id; }

	private:
		std::uint64_t _id;
	};

	// The address of entry `Id`, looked up once per generation: game calls on hot paths
	// should not pay for a search of the address data each time.
	template <std::uint64_t Id>
	[[nodiscard]] std::uintptr_t CachedAddress()
	{
		// The address is published before its generation, and read after it.
		static std::atomic<std::uint64_t> generation{ 0 };
		static std::atomic<std::uintptr_t> address{ 0 };
		const auto now = Generation();
		if (generation.load(std::memory_order_acquire) != now) {
			address.store(ID{ Id }.address(), std::memory_order_relaxed);
			generation.store(now, std::memory_order_release);
		}
		return address.load(std::memory_order_relaxed);
	}

	// The same for an entry given in both columns: the running version picks the id.
	template <RuntimeSelector Id>
	[[nodiscard]] std::uintptr_t CachedAddress()
	{
		static std::atomic<std::uint64_t> generation{ 0 };
		static std::atomic<std::uintptr_t> address{ 0 };
		const auto now = Generation();
		if (generation.load(std::memory_order_acquire) != now) {
			address.store(ID{ Id.Id(Module::get().version()) }.address(), std::memory_order_relaxed);
			generation.store(now, std::memory_order_release);
		}
		return address.load(std::memory_order_relaxed);
	}

	// A typed game address. For function types, operator() calls the game with its convention.
	template <class T>
	class Relocation
	{
	public:
		explicit Relocation(std::uintptr_t address) noexcept : _address(address) {}
		explicit Relocation(ID id) : _address(id.address()) {}
		Relocation(ID id, std::ptrdiff_t offset) :
			_address(id.address() + static_cast<std::uintptr_t>(offset)) {}

		[[nodiscard]] std::uintptr_t address() const noexcept { return _address; }

		[[nodiscard]] auto get() const noexcept
		{
			if constexpr (std::is_pointer_v<T> || std::is_function_v<std::remove_pointer_t<T>>)
				return reinterpret_cast<T>(_address);
			else
				return reinterpret_cast<T*>(_address);
		}

		template <class... Args>
		decltype(auto) operator()(Args&&... args) const
			requires std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>
		{
			return get()(std::forward<Args>(args)...);
		}

	private:
		std::uintptr_t _address;
	};
}
