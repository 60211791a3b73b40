// Command-line parsing for tarsivel-sim.
#include "host/Options.h"

#include <charconv>

#include <fmt/format.h>

#include "host/System.h"

namespace host
{
	namespace
	{
		// Decimal only, with no sign or spaces around the number. The types used here are
		// unsigned, so "-1" is refused rather than wrapped to a huge value, and a number too large
		// for T is refused as well: 65536 is no std::uint16_t.
		template <class T>
		std::optional<T> ParseNumber(std::string_view text)
		{
			T value{};
			const auto* end = text.data() + text.size();
			const auto [ptr, ec] = std::from_chars(text.data(), end, value);
			if (ec != std::errc{} || ptr != end || text.empty())
				return std::nullopt;
			return value;
		}
	}

	// Exactly four decimal parts, or nothing. An empty part, as in "1..97.0", fails in
	// ParseNumber.
	std::optional<REL::GameVersion> ParseVersion(const std::string& text)
	{
		std::uint16_t parts[4]{};
		std::string_view rest{ text };
		for (std::size_t i = 0; i < 4; ++i) {
			const auto dot = rest.find('.');
			// The first three parts must be followed by a dot and the fourth must not. "1.6.1170"
			// fails at i = 2, where no dot is left, and "1.6.1170.0.1" fails at i = 3, where one
			// still is.
			if ((i < 3) == (dot == std::string_view::npos))
				return std::nullopt;
			const auto part = ParseNumber<std::uint16_t>(rest.substr(0, dot));
			if (!part)
				return std::nullopt;
			parts[i] = *part;
			// Drops the part and its dot. The last part has no dot, so whatever is left is
			// dropped.
			rest.remove_prefix(i < 3 ? dot + 1 : rest.size());
		}
		// The host packs build into 12 bits and the rest into 8 or 4.
		const REL::GameVersion version{ parts[0], parts[1], parts[2], parts[3] };
		// A part can fit in 16 bits and still be too wide for its packed field. Build 4096 needs
		// 13 bits, so it cannot come back unchanged and the version is refused; 4095 is the
		// largest build that fits.
		if (REL::GameVersion::Unpack(version.Pack()) != version)
			return std::nullopt;
		return version;
	}

	// This list must match the branches of ParseOptions that call value(). An option added there
	// with a value has to be added here too, or the two will disagree about which argument is a
	// value.
	bool TakesValue(std::string_view name)
	{
		constexpr std::string_view kWithValue[] = { "--runtime", "--game-dir", "--documents", "--ini", "--plugin",
			"--address-data", "--message", "--branch-pool", "--other-site", "--site-bytes", "--site-layout", "--chained" };
		for (const auto option : kWithValue)
			if (option == name)
				return true;
		return false;
	}

	std::string Usage(const std::string& program)
	{
		// The text is a format string: {0} is the program, {1} the help for --documents and {2}
		// the plug-in's file name. A literal brace in it would have to be doubled.
		return fmt::format(
			"Usage: {0} [options]\n"
			"Runs the simulated game with the script extender and one plug-in.\n"
			"\n"
			"  --runtime VERSION   game runtime, four parts (default 1.6.1170.0; e.g. 1.5.97.0)\n"
			"  --editor            pretend to be the game's editor\n"
			"  --game-dir DIR      the game folder and working directory (default: a fresh temporary folder)\n"
			"  --documents DIR     {1}\n"
			"  --ini FILE          copied to <game-dir>/Data/SKSE/Plugins/Tarsivel.ini\n"
			"  --plugin PATH       the plug-in library (default: {2} beside this program)\n"
			"  --address-data FILE use this address data file instead of the game's\n"
			"  --no-address-data   leave the game folder without an address data file\n"
			"  --message TYPE      also deliver a host message of this type before data-loaded (repeatable)\n"
			"  --refuse-listeners  refuse every messaging registration\n"
			"  --branch-pool BYTES size of the host's branch pool (default 65536)\n"
			"  --no-branch-pool    offer no branch pool\n"
			"  --other-site SITE   a game build with other instructions at one hook site (another opcode\n"
			"                      first): damage, impact-data, projectile-impact or hit-data\n"
			"  --site-bytes SITE   a game build whose hook site has the right first byte and not the rest\n"
			"  --site-layout LAYOUT  where the hook sites sit in their functions: table (where the plug-in\n"
			"                      expects them), moved (further in, other instructions before them) or\n"
			"                      ambiguous (moved, and a second place passing the site's test)\n"
			"  --chained SITE      another plug-in has hooked the call at impact-data or hit-data first\n"
			"                      (repeatable, as are --other-site and --site-bytes)\n"
			"  --no-debugger       say that no debugger is attached: the plug-in writes no debugger\n"
			"                      lines, so a report names no struck node and no rules\n"
			"  --help              this text\n"
			"  --version           Tarsivel's version\n",
			program, DocumentsHelp(), PluginFileName());
	}

	// Stops at the first error and returns its message without options. --help does not end the
	// parsing, so a bad option after it is still an error. A repeated option that holds a single
	// value keeps the last one.
	ParsedOptions ParseOptions(const std::vector<std::string>& args)
	{
		Options options;
		for (std::size_t i = 0; i < args.size(); ++i) {
			const auto& arg = args[i];
			// Moves i on to the value, so the loop does not read it as an option. Whatever comes
			// next is taken, even with leading dashes: "--ini --editor" names a file "--editor".
			// Null means the arguments ran out.
			const auto value = [&]() -> const std::string* {
				return i + 1 < args.size() ? &args[++i] : nullptr;
			};
			// `arg` refers to the element of args, not to position i, so it still names the option
			// after value() has moved on.
			const auto missing = [&] { return ParsedOptions{ std::nullopt, fmt::format("{} needs a value", arg) }; };

			if (arg == "--help" || arg == "-h") {
				options.help = true;
			} else if (arg == "--editor") {
				options.editor = true;
			} else if (arg == "--refuse-listeners") {
				options.refuseListeners = true;
			} else if (arg == "--no-address-data") {
				options.writeAddressData = false;
			} else if (arg == "--no-branch-pool") {
				options.offerBranchPool = false;
			} else if (arg == "--no-debugger") {
				options.debugger = false;
			} else if (arg == "--runtime") {
				const auto* text = value();
				if (!text)
					return missing();
				const auto version = ParseVersion(*text);
				if (!version)
					return { std::nullopt, fmt::format("bad runtime version: {}", *text) };
				options.runtime = *version;
			} else if (arg == "--message") {
				const auto* text = value();
				if (!text)
					return missing();
				const auto type = ParseNumber<std::uint32_t>(*text);
				if (!type)
					return { std::nullopt, fmt::format("bad message type: {}", *text) };
				// Types are collected in command-line order, duplicates included.
				options.messages.push_back(*type);
			} else if (arg == "--other-site" || arg == "--site-bytes" || arg == "--chained") {
				const auto* text = value();
				if (!text)
					return missing();
				const auto site = sim::SiteNamed(*text);
				if (!site)
					return { std::nullopt, fmt::format("unknown hook site: {}", *text) };
				// The site's enum value is its index in the per-site arrays of options.sites.
				const auto at = static_cast<std::size_t>(*site);
				if (arg == "--chained") {
					// SiteNamed also knows sites that are not calls, and only a call can have been
					// hooked by another plug-in first.
					if (!sim::IsCallSite(*site))
						return { std::nullopt, fmt::format("--chained takes a call site, impact-data or hit-data: {}", *text) };
					options.sites.chained[at] = true;
				} else {
					// Both options write the same slot, so for one site the later of them wins.
					// --chained has its own array and can be combined with either.
					options.sites.bytes[at] = arg == "--other-site" ? sim::SiteBytes::kOther : sim::SiteBytes::kWrongRest;
				}
			} else if (arg == "--site-layout") {
				const auto* text = value();
				if (!text)
					return missing();
				if (*text == "table")
					options.sites.layout = sim::SiteLayout::kTable;
				else if (*text == "moved")
					options.sites.layout = sim::SiteLayout::kMoved;
				else if (*text == "ambiguous")
					options.sites.layout = sim::SiteLayout::kAmbiguous;
				else
					return { std::nullopt, fmt::format("unknown site layout: {}", *text) };
			} else if (arg == "--branch-pool") {
				const auto* text = value();
				if (!text)
					return missing();
				const auto size = ParseNumber<std::size_t>(*text);
				if (!size)
					return { std::nullopt, fmt::format("bad branch pool size: {}", *text) };
				options.branchPoolSize = *size;
			} else if (arg == "--game-dir" || arg == "--documents" || arg == "--ini" || arg == "--plugin" ||
					   arg == "--address-data") {
				const auto* text = value();
				if (!text)
					return missing();
				// The last arm stands for --address-data without testing for it. A path option
				// added to the condition above needs its own arm here, or its value would end up
				// in addressData.
				auto& target = arg == "--game-dir"  ? options.gameDir :
				               arg == "--documents" ? options.documents :
				               arg == "--ini"       ? options.ini :
				               arg == "--plugin"    ? options.plugin :
				                                      options.addressData;
				target = std::filesystem::path{ *text };
			} else {
				return { std::nullopt, fmt::format("unknown option: {}", arg) };
			}
		}
		// An empty error goes with filled options; callers test the options to tell success from
		// failure.
		return { options, {} };
	}
}
