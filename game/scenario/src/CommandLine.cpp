// The commands' arguments. Options the commands do not know are the loader's, passed on.
#include "CommandLine.h"

#include <fmt/format.h>

#include "host/Options.h"

namespace scenario::detail
{
	namespace fs = std::filesystem;

	namespace
	{
		// On Linux the source tree's data folder is the default. On Windows the folder beside the
		// program is the only one, in the build as in the tools archive: a copy unpacked anywhere
		// never looks into the machine that built it.
		fs::path& DataDirSlot()
		{
#ifdef TARSIVEL_DATA_DIR
			static fs::path dir{ TARSIVEL_DATA_DIR };
#else
			static fs::path dir;
#endif
			return dir;
		}

		// Takes plain decimal digits only: an empty text, a sign, a blank or a number beyond 32
		// bits gives nullopt, and the caller words the message.
		std::optional<std::uint32_t> ParseCount(const std::string& text)
		{
			// Ten digits are enough for 4294967295 and few enough that std::stoull cannot overflow
			// its 64 bits; 4294967296 also has ten and is turned away by the range test below.
			if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
				return std::nullopt;
			const auto value = std::stoull(text);
			if (value > 0xFFFFFFFFULL)
				return std::nullopt;
			return static_cast<std::uint32_t>(value);
		}
	}

	void FindDataDir(const fs::path& program)
	{
		std::error_code error;
		const auto beside = program.parent_path() / "data";
		// The error_code overload reports a missing folder as false instead of throwing. With no
		// default folder the slot is still empty, so the folder beside the program is taken even
		// without an INI in it, and reading the INI reports the problem later.
		if (fs::is_regular_file(beside / "Tarsivel.ini", error) || DataDirSlot().empty())
			DataDirSlot() = beside;
	}

	fs::path DataDir() { return DataDirSlot(); }

	Arguments ParseArguments(const std::vector<std::string>& args)
	{
		Arguments parsed;
		parsed.command = args.empty() ? std::string{} : args.front();
		// Hands back what was parsed so far along with the error. A --help before the mistake is
		// therefore already set, and RunCommand looks at help first; one after the mistake is
		// never reached.
		const auto fail = [&](std::string error) {
			parsed.error = std::move(error);
			return parsed;
		};
		for (std::size_t i = 1; i < args.size(); ++i) {
			const auto& arg = args[i];
			// Moves the loop's index on, so the next word is consumed as the value whatever it
			// begins with; null at the end of the list.
			const auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
			if (arg == "--help" || arg == "-h") {
				parsed.help = true;
			} else if (arg == "--json") {
				parsed.json = true;
			} else if (arg == "--strict") {
				parsed.strict = true;
			} else if (arg == "--ini" || arg == "-o" || arg == "--output" || arg == "--scenario" || arg == "--actor") {
				const auto* text = value();
				if (!text)
					return fail(arg + " needs a value");
				auto& slot = arg == "--ini" ? parsed.ini : arg == "--scenario" ? parsed.scenario : arg == "--actor" ? parsed.actor : parsed.output;
				slot = *text;
			} else if (arg == "--seed" || arg == "--arrows") {
				const auto* text = value();
				if (!text)
					return fail(arg + " needs a value");
				const auto number = ParseCount(*text);
				// Zero is a valid seed, but no arrows would leave nothing to measure.
				if (!number || (arg == "--arrows" && *number == 0))
					return fail(fmt::format("bad {}: {}", arg.substr(2), *text));
				if (arg == "--arrows" && *number > kMostPictureArrows)
					return fail(fmt::format("--arrows {}: at most {} arrows per location; the picture's averages have "
											"long settled by then, and every arrow costs time",
						*text, kMostPictureArrows));
				if (arg == "--seed")
					parsed.seed = *number;
				else
					parsed.arrows = *number;
			} else if (arg.starts_with("-")) {
				// An option unknown here is not an error. TakesValue decides whether the next word
				// goes along with it; otherwise that word would be taken for a positional
				// argument.
				parsed.loader.push_back(arg);
				if (host::TakesValue(arg))
					if (const auto* text = value())
						parsed.loader.push_back(*text);
			} else {
				parsed.positional.push_back(arg);
			}
		}
		return parsed;
	}
}
