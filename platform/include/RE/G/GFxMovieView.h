#pragma once
// A Scaleform movie view: counted, and driven through its own table.

#include <cstddef>
#include <cstdint>

#include "RE/G/GFxValue.h"
#include "RE/G/GRefCountBase.h"

namespace RE
{
	struct GFxMovieView
	{
		// Table slots (indices) of the movie's operations.
		static constexpr std::size_t kCreateArray = 0x0E;  // (this, GFxValue* out)
		static constexpr std::size_t kInvoke = 0x17;       // (this, name, result, args, count) -> bool

		GRefCountBase refCounted;  // 00: the movie's table and count

		void AddRef() noexcept { refCounted.AddRef(); }
		void Release() noexcept { refCounted.Release(); }
		void CreateArray(GFxValue* out);
		bool Invoke(const char* name, GFxValue* result, const GFxValue* args, std::uint32_t numArgs);
	};
	static_assert(offsetof(GFxMovieView, refCounted) == 0x00);

	// The movie's operations as free calls.
	class GFxMovie
	{
	public:
		// Drops what `out` held, then fills it with a new empty array of the movie.
		static void CreateArray(GFxMovieView* movie, GFxValue* out);
		static bool Invoke(GFxMovieView* movie, const char* name, GFxValue* result, const GFxValue* args,
			std::uint32_t numArgs);
	};
}
