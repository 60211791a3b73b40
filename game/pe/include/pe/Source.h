#pragma once
// The bytes a PE reader reads: a file read on demand or bytes in memory. Every read says whether
// all its bytes were there, and a file counts what it was asked for, so a reader's cost can be
// held to the file's length.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

namespace pe
{
	class Source
	{
	public:
		virtual ~Source() = default;
		[[nodiscard]] virtual std::uint64_t size() const noexcept = 0;
		// All `count` bytes from `offset`, or false.
		virtual bool Read(std::uint64_t offset, void* out, std::uint64_t count) = 0;

		// Whether `count` bytes from `offset` lie inside the source.
		[[nodiscard]] bool Holds(std::uint64_t offset, std::uint64_t count) const noexcept
		{
			return offset <= size() && size() - offset >= count;
		}

		template <class T>
		bool Read(std::uint64_t offset, T& value)
		{
			return Read(offset, &value, sizeof(T));
		}
	};

	// A file, read in pieces: a game executable is tens of megabytes, and a version resource a
	// few hundred bytes.
	class FileSource final : public Source
	{
	public:
		explicit FileSource(const std::filesystem::path& path);

		[[nodiscard]] bool good() const { return static_cast<bool>(_in); }
		[[nodiscard]] std::uint64_t size() const noexcept override { return _size; }
		bool Read(std::uint64_t offset, void* out, std::uint64_t count) override;
		using Source::Read;
		// What the reads asked for so far.
		[[nodiscard]] std::uint64_t bytesRead() const noexcept { return _bytesRead; }

	private:
		std::ifstream _in;
		std::uint64_t _size{ 0 };
		std::uint64_t _bytesRead{ 0 };
	};

	// Bytes in memory that outlive the source.
	class MemorySource final : public Source
	{
	public:
		explicit MemorySource(std::span<const std::uint8_t> bytes) noexcept : _bytes(bytes) {}

		[[nodiscard]] std::uint64_t size() const noexcept override { return _bytes.size(); }
		bool Read(std::uint64_t offset, void* out, std::uint64_t count) override;
		using Source::Read;

	private:
		std::span<const std::uint8_t> _bytes;
	};
}
