#pragma once
// The sandbox's files, shared by each system's way of starting a child.

#include <filesystem>

#include "support/Child.h"

namespace support::detail
{
	[[nodiscard]] std::filesystem::path OutPath(const Sandbox& sandbox);
	[[nodiscard]] std::filesystem::path ErrPath(const Sandbox& sandbox);
	[[nodiscard]] std::filesystem::path BoxPath(const Sandbox& sandbox);
	// Makes the folders and removes what an earlier run left.
	void Prepare(const Sandbox& sandbox);
	// Reads back stdout, stderr, the message boxes and the log into `result`.
	[[nodiscard]] ChildResult Collect(const Sandbox& sandbox, ChildResult result);
}
