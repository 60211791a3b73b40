#pragma once
// Pieces of a file read on demand, each checked against the file's size: a plug-in library can
// be tens of megabytes, and its version record is 848 bytes. The version-record readers of both
// systems read through it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace host
{
	class FilePieces
	{
	public:
		explicit FilePieces(const std::filesystem::path& path) : _in(path, std::ios::binary)
		{
			std::error_code error;
			_size = std::filesystem::file_size(path, error);
			if (error)
				_size = 0;
		}

		[[nodiscard]] bool good() const { return static_cast<bool>(_in); }

		// Whether `count` bytes from `offset` lie inside the file.
		[[nodiscard]] bool Holds(std::uint64_t offset, std::uint64_t count) const
		{
			return offset <= _size && _size - offset >= count;
		}

		bool Read(std::uint64_t offset, void* out, std::uint64_t count)
		{
			if (!Holds(offset, count))
				return false;
			_in.clear();
			_in.seekg(static_cast<std::streamoff>(offset));
			_in.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
			_bytesRead += count;
			return static_cast<bool>(_in);
		}

		template <class T>
		bool Read(std::uint64_t offset, T& value)
		{
			return Read(offset, &value, sizeof(T));
		}

		[[nodiscard]] std::uint64_t size() const noexcept { return _size; }
		// What the reads asked for so far: a reader's cost, which the file's length must bound.
		[[nodiscard]] std::uint64_t bytesRead() const noexcept { return _bytesRead; }

	private:
		std::ifstream _in;
		std::uint64_t _size{ 0 };
		std::uint64_t _bytesRead{ 0 };
	};

	// The version record of the plug-in file open in `file`, by the system's own reader of its
	// format (src/os/<system>/VersionData.cpp); ReadVersionData opens the file and counts.
	struct VersionDataRead;
	[[nodiscard]] VersionDataRead ReadVersionRecord(FilePieces& file, const std::filesystem::path& path);
}
