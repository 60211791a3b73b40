// Finds the game module in the process: its base, image size, file version and code.
#include "REL/Relocation.h"

#include <atomic>
#include <mutex>

#include "SKSE/Fatal.h"
#include "SKSE/detail/OS.h"

namespace REL
{
	namespace
	{
		std::mutex& LoadLock() noexcept
		{
			static std::mutex lock;
			return lock;
		}

		std::atomic<bool> loaded{ false };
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
			std::string name;
			// The search fills `name`, which the failure message needs too, so it is moved into
			// the module only afterwards.
			const auto image = SKSE::detail::os::FindGameModule(name);
			if (!image)
				SKSE::stl::report_and_fail("Failed to obtain module handle for: " + name);

			module._base = image->base;
			module._version = { image->version[0], image->version[1], image->version[2], image->version[3] };
			module._size = image->size;
			module._name = std::move(name);
			module._codeCount = image->codeCount;
			// Section offsets become addresses here: base 0x140000000 and offset 0x1000 give
			// 0x140001000.
			for (std::size_t i = 0; i < image->codeCount; ++i)
				module._code[i] = { image->base + image->code[i].offset, image->code[i].size };
		}
	};

	Module& Module::get()
	{
		auto& module = ModuleLoader::Instance();
		// Pairs with the release store below: a thread that sees true also sees the filled fields.
		// The second check, under the lock, keeps threads that waited from loading again.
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
		// Cleared in place, so references from get() now show an empty module until the next get()
		// loads it.
		ModuleLoader::Instance() = Module{};
		loaded.store(false, std::memory_order_release);
		// Makes caches tied to the generation, such as RunningLayout's, look again.
		NextGeneration();
	}
}
