// Finds the game module in the process and reads its header (magic, file version, image size).
#include "REL/Relocation.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "SKSE/Fatal.h"
#include "SKSE/detail/OS.h"

namespace REL
{
	namespace
	{
		constexpr char kMagic[8] = { 'T', 'S', 'V', 'G', 'A', 'M', 'E', '\0' };
		constexpr std::size_t kHeaderSize = 20;

		std::mutex& LoadLock() noexcept
		{
			static std::mutex lock;
			return lock;
		}

		std::atomic<bool> loaded{ false };

		std::uint16_t ReadU16(const unsigned char* bytes) noexcept
		{
			return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
		}

		std::uint32_t ReadU32(const unsigned char* bytes) noexcept
		{
			return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
			       static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
		}
	}

	struct ModuleLoader
	{
		static Module& Instance() noexcept
		{
			static Module module;
			return module;
		}

		static void Load(Module& module)
		{
			auto name = SKSE::detail::os::Environment("SKSE_RUNTIME");
			if (name.empty())
				name = "SkyrimSE.exe";

			const auto mapping = SKSE::detail::os::FindModule(name);
			const auto* header = mapping ? reinterpret_cast<const unsigned char*>(mapping->begin) : nullptr;
			if (!mapping || mapping->end - mapping->begin < kHeaderSize || std::memcmp(header, kMagic, sizeof(kMagic)) != 0)
				SKSE::stl::report_and_fail("Failed to obtain module handle for: " + name);

			module._base = mapping->begin;
			module._version = { ReadU16(header + 8), ReadU16(header + 10), ReadU16(header + 12), ReadU16(header + 14) };
			module._size = ReadU32(header + 16);
			module._name = std::move(name);
		}
	};

	Module& Module::get()
	{
		auto& module = ModuleLoader::Instance();
		if (loaded.load(std::memory_order_acquire))
			return module;
		const std::lock_guard guard{ LoadLock() };
		if (!loaded.load(std::memory_order_relaxed)) {
			ModuleLoader::Load(module);
			loaded.store(true, std::memory_order_release);
		}
		return module;
	}

	void Module::reset() noexcept
	{
		const std::lock_guard guard{ LoadLock() };
		ModuleLoader::Instance() = Module{};
		loaded.store(false, std::memory_order_release);
		NextGeneration();
	}
}
