#pragma once
// Weak handles to references, and their look-up.

#include <cstdint>

namespace RE
{
	// A weak handle to a reference; 0 names nothing.
	struct ObjectRefHandle
	{
		std::uint32_t native{ 0 };  // 0
		[[nodiscard]] explicit operator bool() const noexcept { return native != 0; }
		friend bool operator==(const ObjectRefHandle&, const ObjectRefHandle&) = default;
	};
	static_assert(sizeof(ObjectRefHandle) == 4);
	using ActorHandle = ObjectRefHandle;
}
