// Win32 file mapping: read-only views of whole files, such as the address library.
#include "SKSE/detail/OS.h"
#include "Win32.h"

namespace SKSE::detail::os
{
	std::optional<MappedFile> MapFile(const std::filesystem::path& path) noexcept
	{
		// Look before opening: a named pipe or a device is no file to map.
		const DWORD attributes = ::GetFileAttributesW(path.c_str());
		if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
			return std::nullopt;
		const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
			FILE_ATTRIBUTE_NORMAL, nullptr);
		if (file == INVALID_HANDLE_VALUE)
			return std::nullopt;
		LARGE_INTEGER size{};
		if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size) || size.QuadPart < 0) {
			::CloseHandle(file);
			return std::nullopt;
		}
		MappedFile mapped;
		mapped.size = static_cast<std::size_t>(size.QuadPart);
		if (mapped.size > 0) {
			// An empty file cannot be mapped; it is returned as an empty record instead.
			const HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
			if (!mapping) {
				::CloseHandle(file);
				return std::nullopt;
			}
			const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
			// The view keeps the file and the mapping alive until it is unmapped.
			::CloseHandle(mapping);
			if (!view) {
				::CloseHandle(file);
				return std::nullopt;
			}
			mapped.data = static_cast<const std::byte*>(view);
		}
		::CloseHandle(file);
		return mapped;
	}

	void UnmapFile(MappedFile& file) noexcept
	{
		if (file.data)
			::UnmapViewOfFile(file.data);
		file = {};
	}
}
