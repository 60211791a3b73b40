// The file and memory sources of the PE reader.
#include "pe/Source.h"

#include <cstring>
#include <system_error>

namespace pe
{
	FileSource::FileSource(const std::filesystem::path& path) : _in(path, std::ios::binary)
	{
		// The error_code overload does not throw; a file whose size can't be had counts as empty.
		std::error_code error;
		_size = std::filesystem::file_size(path, error);
		if (error)
			_size = 0;
	}

	bool FileSource::Read(std::uint64_t offset, void* out, std::uint64_t count)
	{
		if (!Holds(offset, count))
			return false;
		// A failed read leaves the fail bit set, and seekg would then do nothing.
		_in.clear();
		_in.seekg(static_cast<std::streamoff>(offset));
		_in.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
		_bytesRead += count;
		return static_cast<bool>(_in);
	}

	bool MemorySource::Read(std::uint64_t offset, void* out, std::uint64_t count)
	{
		if (!Holds(offset, count))
			return false;
		// An empty vector's data() may be null, which memcpy must not get even for zero bytes.
		if (count != 0)
			std::memcpy(out, _bytes.data() + offset, static_cast<std::size_t>(count));
		return true;
	}
}
