#pragma once
// The game's own object storage. Game objects are placed here and never destroyed one by one:
// the game owns them, and their destructors would call back into the kit. The whole arena goes
// at the next Boot.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace sim
{
	class Arena
	{
	public:
		Arena() = default;
		Arena(const Arena&) = delete;
		Arena& operator=(const Arena&) = delete;

		// Zeroed storage; stays put until the arena goes.
		[[nodiscard]] void* Allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t))
		{
			auto offset = (_used + alignment - 1) & ~(alignment - 1);
			if (_blocks.empty() || offset + size > kBlockSize) {
				const auto bytes = size > kBlockSize ? size : kBlockSize;
				_blocks.emplace_back(new (std::align_val_t{ 64 }) std::byte[bytes]());
				_used = 0;
				offset = 0;
			}
			_used = offset + size;
			return _blocks.back().get() + offset;
		}

		template <class T>
		[[nodiscard]] T* New()
		{
			return ::new (Allocate(sizeof(T), alignof(T))) T{};
		}

		template <class T>
		[[nodiscard]] T* NewArray(std::size_t count)
		{
			auto* items = static_cast<T*>(Allocate(sizeof(T) * (count ? count : 1), alignof(T)));
			for (std::size_t i = 0; i < count; ++i)
				::new (items + i) T{};
			return items;
		}

	private:
		static constexpr std::size_t kBlockSize = 64 * 1024;
		struct Free
		{
			void operator()(std::byte* p) const noexcept { ::operator delete[](p, std::align_val_t{ 64 }); }
		};
		std::vector<std::unique_ptr<std::byte[], Free>> _blocks;
		std::size_t _used{ 0 };
	};
}
