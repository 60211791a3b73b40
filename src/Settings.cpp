// The global options and the load sequence of Tarsivel.ini: read the file, gate
// on the version, read [Experience] and [Settings], then build the rules.

#include "Settings.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "SKSE/Fatal.h"
#include "SKSE/Log.h"
#include "SettingsIni.h"

namespace Settings
{
	GlobalOptions Options;
	std::vector<LocationRule> LocationRules;

	namespace
	{
		constexpr std::string_view kOldVersionMessage =
			"You are using an old version of the INI file. Please download the new version or read the mod "
			"description page on how to upgrade the INI to the new version before continuing.";

		using detail::FirstValue;
		using detail::IniSource;

		// The old-version message names a cause that is often not the one: a second sentence
		// says what the file lacks.
		std::string OldVersionMessage(std::string_view cause)
		{
			return fmt::format("{} {}", kOldVersionMessage, cause);
		}

		// False (and an error) when the file is not of the current layout.
		bool PassesVersionGate(const IniSource& source)
		{
			const auto text = FirstValue(source.ini, "Version", "Major");
			const auto major = ReadIntStrict(text);
			if (major && *major >= 2)
				return true;
			std::string cause;
			if (source.text.empty())
				cause = "The file is empty.";
			else if (!source.ini.GetSection("Version"))
				cause = "The file has no [Version] section with Major = 2.";
			else if (!text || text->empty())
				cause = "Its [Version] section has no Major = 2.";
			else if (!major)
				cause = fmt::format("Its [Version] Major = {} is not a whole number; this version reads Major = 2.", *text);
			else
				cause = fmt::format("Its [Version] Major is {}; this version reads Major = 2.", *major);
			source.Report(ValueError{ ErrorKind::OldVersion, OldVersionMessage(cause) }, "Version", "Major");
			return false;
		}

		void ReadExperience(const CSimpleIniA& ini)
		{
			const auto value = [&](const char* key) { return FirstValue(ini, "Experience", key); };
			auto& o = Options;
			o.EnableLocationMultiplier = ReadBool(value("EnableLocationMultiplier"), o.EnableLocationMultiplier);
			o.EnableDifficultyBonus = ReadBool(value("EnableDifficultyBonus"), o.EnableDifficultyBonus);
			o.ShotDifficultyTimeFactor = ReadReal(value("ShotDifficultyTimeFactor"), o.ShotDifficultyTimeFactor);
			o.ShotDifficultyDistFactor = ReadReal(value("ShotDifficultyDistFactor"), o.ShotDifficultyDistFactor);
			o.ShotDifficultyMoveFactor = ReadReal(value("ShotDifficultyMoveFactor"), o.ShotDifficultyMoveFactor);
			o.ShotDifficultyMax = ReadReal(value("ShotDifficultyMax"), o.ShotDifficultyMax);
			o.ShotDifficultyReportMin = ReadReal(value("ShotDifficultyReportMin"), o.ShotDifficultyReportMin);
		}

		// A node pattern of [Settings], compiled again from its own text when the key is missing;
		// an invalid one keeps `current` and is reported.
		bool ReadNodePattern(const IniSource& source, const char* key, Pattern& current)
		{
			auto r = TryCompilePattern(FirstValue(source.ini, "Settings", key).value_or(current.text()));
			if (r.error)
				return source.Report(ValueError{ ErrorKind::InvalidPattern, PatternErrorMessage(*r.error) }, "Settings", key);
			current = std::move(r.pattern);
			return false;
		}

		// False when the sink is full.
		bool ReadSettings(const IniSource& source)
		{
			const auto value = [&](const char* key) { return FirstValue(source.ini, "Settings", key); };
			auto& o = Options;
			o.DebugNotification = ReadBool(value("DebugNotification"), o.DebugNotification);
			o.PlayerHitNotification = ReadBool(value("PlayerHitNotification"), o.PlayerHitNotification);
			o.PlayerHitSound = ReadBool(value("PlayerHitSound"), o.PlayerHitSound);
			o.HitNotificationMode = ReadInt(value("HitNotificationMode"), o.HitNotificationMode);
			o.EXPNotificationMode = ReadInt(value("EXPNotificationMode"), o.EXPNotificationMode);
			o.HitEffectNotification = ReadBool(value("HitEffectNotification"), o.HitEffectNotification);
			o.NPCHitNotification = ReadBool(value("NPCHitNotification"), o.NPCHitNotification);
			o.IgnoreHitboxCheck = ReadBool(value("IgnoreHitboxCheck"), o.IgnoreHitboxCheck);
			if (ReadNodePattern(source, "LocationExclude", o.LocationExclude))
				return false;
			if (ReadNodePattern(source, "PlayerNodeInclude", o.PlayerNodeInclude))
				return false;
			o.HPFactor = ReadPercent(value("HPFactor"), o.HPFactor);
			o.HPFactorCap = ReadBool(value("HPFactorCap"), o.HPFactorCap);
			o.AmplifyEnchantment = ReadBool(value("AmplifyEnchantment"), o.AmplifyEnchantment);
			o.FloatingTextOffsetX = ReadReal(value("FloatingTextOffsetX"), o.FloatingTextOffsetX);
			o.FloatingTextOffsetY = ReadReal(value("FloatingTextOffsetY"), o.FloatingTextOffsetY);
			return true;
		}
	}

	void Parse(std::string_view iniText, ErrorSink& sink)
	{
		// A sink that is already full could not take an error, so no option is touched.
		if (sink.Full())
			return;
		// Lives until Parse returns, so the scope spans the node patterns of [Settings] as well as
		// the patterns of the rules.
		const PatternBudgetScope patternBudget;
		CSimpleIniA ini;
		// The three switches have to be set before LoadData, which parses by them: UTF-8 text, a
		// repeated key kept as several values instead of the last one winning, and no values that
		// run over several lines.
		ini.SetUnicode(true);
		ini.SetMultiKey(true);
		ini.SetMultiLine(false);
		// A failed parse leaves fewer entries, which the version gate then judges.
		(void)ini.LoadData(iniText.data(), iniText.size());

		const IniSource source{ ini, iniText, sink };
		// Nothing further is read from a file of the old layout.
		if (!PassesVersionGate(source))
			return;
		ReadExperience(ini);
		// With a full sink the rules are not built, so LocationRules stays as it was before the
		// call.
		if (!ReadSettings(source))
			return;
		detail::BuildRules(source);
	}

	// On failure `problem` says why and `bytes` is empty. An empty file gives neither bytes nor a
	// problem, so callers have to test for both.
	FileText ReadFileText(const std::filesystem::path& path, std::uintmax_t limit)
	{
		namespace fs = std::filesystem;
		FileText read;
		// The type first: opening a pipe for reading waits for a writer, and a folder has no bytes.
		std::error_code error;
		const auto status = fs::status(path, error);
		// Tested before `error`, because status may set the error code for a missing path as well,
		// and the caller would then get the general message.
		if (status.type() == fs::file_type::not_found) {
			read.problem = "does not exist";
			return read;
		}
		if (error) {
			read.problem = "cannot be read: " + error.message();
			return read;
		}
		if (status.type() == fs::file_type::directory) {
			read.problem = "is a folder";
			return read;
		}
		if (status.type() != fs::file_type::regular) {
			read.problem = "is not a plain file (a pipe or a device)";
			return read;
		}
		const auto size = fs::file_size(path, error);
		if (error) {
			read.problem = "cannot be read: " + error.message();
			return read;
		}
		// Checked before the buffer is sized, so an oversized file costs no memory. A file of
		// exactly `limit` bytes passes; the message counts whole MiB, so 16777216 is shown as 16.
		if (size > limit) {
			read.problem = fmt::format("is larger than {} MiB", limit >> 20);
			return read;
		}
		// The pointer closes the file on every return below. Binary mode keeps the byte count
		// equal to file_size, where a text mode that translates line ends could make it differ.
		const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "rb"), &std::fclose);
		if (!file) {
			read.problem = "cannot be read: " + std::generic_category().message(errno);
			return read;
		}
		// The whole file in one read; no terminating zero is needed, the reader takes a length.
		read.bytes.resize(static_cast<std::size_t>(size));
		const auto got = std::fread(read.bytes.data(), 1, read.bytes.size(), file.get());
		// A short read means that the file shrank or failed, and one more readable byte means that
		// it grew after its size was taken. Either way the partial text is dropped. An empty file
		// passes: zero bytes are wanted, zero are read, and the end follows.
		if (got != read.bytes.size() || std::fgetc(file.get()) != EOF) {
			read.bytes.clear();
			read.problem = std::ferror(file.get()) ? "cannot be read: " + std::generic_category().message(errno)
			                                       : "changed while it was read";
		}
		return read;
	}

	void Load()
	{
		ErrorSink sink;
		sink.limit = 1;
		const auto read = ReadFileText(kIniPath);
		if (read.problem.empty() && read.bytes.empty())
			SKSE::log::error("{} is empty: it is taken as missing", kIniPath);
		if (!read.problem.empty()) {
			// The file the reader never got: its version is not the cause.
			SKSE::log::error("{} {}: it is taken as missing", kIniPath, read.problem);
			SKSE::stl::report_and_fail(OldVersionMessage(fmt::format("{} {}.", kIniPath, read.problem)));
		}
		const auto& text = read.bytes;
		if (const auto nul = NulByteLine(text); nul > 0)
			SKSE::log::warn("{} holds a NUL byte on line {}: nothing after it is read", kIniPath, nul);
		Parse(text, sink);
		for (const auto& warning : sink.warnings)
			SKSE::log::warn("{} line {}: [{}] {}: {}", kIniPath, warning.line, warning.section, warning.key, warning.message);
		if (!sink.errors.empty())
			SKSE::stl::report_and_fail(sink.errors.front().message);
	}

	void Reset()
	{
		Options = GlobalOptions{};
		LocationRules.clear();
	}
}
