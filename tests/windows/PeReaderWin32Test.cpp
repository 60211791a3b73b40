// The PE reader against Windows' own reading of the files the build made: each game's version
// resource as GetFileVersionInfoW gives it, and the DLL's exports where the system's loader
// finds them.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#	define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "pe/Reader.h"
#include "sim/Runtimes.h"
#include "support/Child.h"

namespace
{
	namespace fs = std::filesystem;

	pe::FileVersion SystemVersion(const fs::path& path)
	{
		DWORD ignored = 0;
		const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
		const auto data = std::make_unique<std::byte[]>(size);
		VS_FIXEDFILEINFO* info = nullptr;
		UINT length = 0;
		if (size == 0 || !::GetFileVersionInfoW(path.c_str(), 0, size, data.get()) ||
			!::VerQueryValueW(data.get(), L"\\", reinterpret_cast<void**>(&info), &length) || !info) {
			ADD_FAILURE() << "Windows reads no version resource in " << path.string();
			return {};
		}
		return { HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
			LOWORD(info->dwFileVersionLS) };
	}

	TEST(PeReaderWin32, ReadsEachGamesVersionResourceAsWindowsDoes)
	{
		const auto runtimes = support::SimPath().parent_path() / "runtimes";
		for (const auto& runtime : sim::kRuntimes) {
			const auto exe = runtimes / (runtime.Joined('.')) / "SkyrimSE.exe";
			SCOPED_TRACE(exe.string());
			pe::FileSource file{ exe };
			auto opened = pe::Image::Open(file);
			ASSERT_TRUE(opened.image) << opened.error;
			const auto version = opened.image->ReadVersion();
			ASSERT_TRUE(version.file) << version.error;
			EXPECT_EQ(*version.file, SystemVersion(exe));
			EXPECT_EQ(version.file->Text(), sim::FileVersion(runtime).Joined('.'));
		}
	}

	TEST(PeReaderWin32, FindsTheDllsExportsWhereTheSystemsLoaderDoes)
	{
		const auto dll = support::PluginPath();
		pe::FileSource file{ dll };
		auto opened = pe::Image::Open(file);
		ASSERT_TRUE(opened.image) << opened.error;
		// Mapped as an image, none of its code run.
		HMODULE module = ::LoadLibraryExW(dll.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
		ASSERT_NE(module, nullptr);
		const auto base = reinterpret_cast<std::uintptr_t>(module);
		for (const char* name : { "SKSEPlugin_Version", "SKSEPlugin_Query", "SKSEPlugin_Load" }) {
			SCOPED_TRACE(name);
			const auto found = opened.image->FindExport(name);
			ASSERT_TRUE(found.rva) << found.error;
			EXPECT_EQ(base + *found.rva, reinterpret_cast<std::uintptr_t>(::GetProcAddress(module, name)));
		}
		EXPECT_FALSE(opened.image->FindExport("SKSEPlugin_Preload").rva);
		EXPECT_EQ(opened.image->headers().sizeOfImage,
			reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + static_cast<std::uintptr_t>(reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew))
				->OptionalHeader.SizeOfImage);
		::FreeLibrary(module);
	}
}
