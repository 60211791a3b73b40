// The picture as SVG: the title and a subtitle that wraps, the skeleton scaled to fit, its hit
// locations numbered and coloured (a hatched grey where no rule applies, white at x1), the
// table of locations, the colour scale, and the rules no node drawn received.
#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "scenario/Picture.h"

namespace scenario
{
	namespace
	{
		// Page layout, in pixels: the figure on the left, the table and legend on the right.
		constexpr double kFigureX = 220.0;     // the skeleton's centre line
		constexpr double kFigureTop = 100.0;
		constexpr double kFigureWidth = 400.0;
		constexpr double kFigureHeight = 640.0;
		constexpr double kMostPixelsPerUnit = 5.0;  // the humanoid's 128 units fill the height
		constexpr double kTableX = 470.0;
		constexpr double kWidth = 1080.0;
		constexpr double kLineHeight = 16.0;
		// The subtitle's characters per line at its size: the page's width less the margins.
		constexpr std::size_t kSubtitleColumns = 150;

		struct Rgb
		{
			double r, g, b;
		};
		// The three anchors of the colour scale. Colour and the legend's gradient both read them,
		// so a change here reaches the circles, the table's swatches and the legend alike.
		constexpr Rgb kLow{ 33, 102, 172 };       // no damage
		constexpr Rgb kNeutral{ 247, 247, 247 };  // as the game deals it
		constexpr Rgb kHigh{ 178, 24, 43 };
		// Refers by id to the hatch pattern that DrawSvg writes in its first <defs>. The id there
		// and the one here have to stay equal, or the shapes without a rule lose their fill.
		constexpr const char* kNoRuleFill = "url(#no-rule)";

		Rgb Mix(Rgb a, Rgb b, double t)
		{
			// The clamp keeps the channels between those of `a` and `b`, so Hex gets values that
			// fit two hex digits even when the caller's ratio lies outside 0 to 1.
			t = std::clamp(t, 0.0, 1.0);
			return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
		}

		std::string Hex(Rgb c)
		{
			// Rounds to the nearest whole channel instead of cutting off: a mix of 174.5 becomes
			// 175, written "af".
			return fmt::format("#{:02x}{:02x}{:02x}", static_cast<int>(std::lround(c.r)), static_cast<int>(std::lround(c.g)),
				static_cast<int>(std::lround(c.b)));
		}

		// Blue below 1, white at 1, red towards `top`.
		std::string Colour(double multiplier, double top)
		{
			// Two straight ramps that meet at 1. With `top` 3, a multiplier of 0.5 lies halfway
			// from blue to white and gives #8cafd2, and 2 lies halfway from white to red and gives
			// #d58891. `top` must be above 1 for the division; DrawSvg passes at least 3.
			return Hex(multiplier <= 1.0 ? Mix(kLow, kNeutral, multiplier) : Mix(kNeutral, kHigh, (multiplier - 1.0) / (top - 1.0)));
		}

		// Makes text fit for both element content and double-quoted attributes. It goes character
		// by character, so the ampersands it writes itself are not escaped again. Call it once per
		// text, as late as possible.
		std::string Escape(const std::string& text)
		{
			std::string out;
			for (const char c : text) {
				switch (c) {
				case '&': out += "&amp;"; break;
				case '<': out += "&lt;"; break;
				case '>': out += "&gt;"; break;
				case '"': out += "&quot;"; break;
				default: out += c;
				}
			}
			return out;
		}

		// Three significant digits without trailing zeros: 2.0 gives "2" and 1.3333 gives "1.33".
		std::string Short(double value) { return fmt::format("{:.3g}", value); }

		// Lines of at most `columns` characters, cut at blanks; a longer word (a path) is cut
		// after a separator, or where it must.
		std::vector<std::string> Wrapped(const std::string& text, std::size_t columns)
		{
			std::vector<std::string> lines;
			std::string line;
			std::size_t at = 0;
			// The bound includes text.size(), so an empty text or a trailing blank still yields
			// one last empty word. After the last word `at` is size + 1, which ends the loop. An
			// empty text returns no lines at all.
			while (at <= text.size()) {
				const auto end = std::min(text.find(' ', at), text.size());
				std::string word = text.substr(at, end - at);
				at = end + 1;
				while (word.size() > columns) {
					// The long word starts on a line of its own, so what was gathered before it
					// has to go out first to keep the order.
					if (!line.empty())
						lines.push_back(std::exchange(line, {}));
					// Searches backwards from the last character that fits, so the separator stays
					// at the end of the piece. With 10 columns "abc/defghijkl" is cut into "abc/"
					// and "defghijkl". A separator at index 0 does not count, since it would leave
					// a line holding just that one character.
					const auto cut = word.find_last_of("/\\", columns - 1);
					const auto take = cut == std::string::npos || cut == 0 ? columns : cut + 1;
					lines.push_back(word.substr(0, take));
					// At least one character and at most `columns` are taken, so the word shrinks
					// until it fits. The rest goes on below as an ordinary word, and later words
					// may join its line.
					word.erase(0, take);
				}
				// The word now fits a line by itself. It joins the current line if the blank and
				// the word still fit; otherwise the current line is finished and the word begins
				// the next.
				if (line.empty())
					line = std::move(word);
				else if (line.size() + 1 + word.size() <= columns)
					line += " " + word;
				else
					lines.push_back(std::exchange(line, std::move(word)));
			}
			if (!line.empty())
				lines.push_back(std::move(line));
			return lines;
		}

		// The skeleton's place on the page: front (x to the viewer's left: the actor's right) or
		// side (forward to the right), z up, scaled to fit the figure's box.
		class Projection
		{
		public:
			// `_side` must be set before the body runs, because Horizontal reads it while the
			// extents are being measured.
			Projection(const std::vector<SkeletonNode>& skeleton, bool side) : _side(side)
			{
				// The first node sets both ends of each range. Starting from zero instead would
				// stretch the box to the origin for a skeleton that lies wholly to one side of it.
				// An empty skeleton leaves all four at zero.
				double lowH = 0, highH = 0, lowZ = 0, highZ = 0;
				for (std::size_t i = 0; i < skeleton.size(); ++i) {
					const double h = Horizontal(skeleton[i].offset);
					const double z = static_cast<double>(skeleton[i].offset[2]);
					lowH = i == 0 ? h : std::min(lowH, h);
					highH = i == 0 ? h : std::max(highH, h);
					lowZ = i == 0 ? z : std::min(lowZ, z);
					highZ = i == 0 ? z : std::max(highZ, z);
				}
				_middle = (lowH + highH) / 2.0;
				_lowZ = lowZ;
				// One scale serves both directions, so proportions are kept: the smallest of the
				// cap and the two fits. A height of 256 units gives 640 / 256 = 2.5 pixels per
				// unit. The tests guard the divisions when all nodes share a coordinate.
				_scale = kMostPixelsPerUnit;
				if (highH > lowH)
					_scale = std::min(_scale, kFigureWidth / (highH - lowH));
				if (highZ > lowZ)
					_scale = std::min(_scale, kFigureHeight / (highZ - lowZ));
			}
			double X(const Vec3& offset) const { return kFigureX + (Horizontal(offset) - _middle) * _scale; }
			double Y(const Vec3& offset) const
			{
				// SVG's y grows downwards while z grows upwards, hence the subtraction. The lowest
				// node lands at 740; at scale 5 a node 128 units above it lands at 100, the top of
				// the box.
				return kFigureTop + kFigureHeight - (static_cast<double>(offset[2]) - _lowZ) * _scale;
			}

		private:
			double Horizontal(const Vec3& offset) const
			{
				return _side ? static_cast<double>(offset[1]) : -static_cast<double>(offset[0]);
			}
			bool _side;
			double _middle{ 0.0 };
			double _lowZ{ 0.0 };
			double _scale{ kMostPixelsPerUnit };
		};

		// Names the multipliers measured at a location. Shares are added when there is more than
		// one: 30 and 70 of 100 arrows at 1 and 2 read "x1 (30%)" and "x2 (70%)", joined by a
		// comma.
		std::string Outcomes(const Location& location)
		{
			std::string text;
			for (const auto& [multiplier, count] : location.multipliers) {
				if (!text.empty())
					text += ", ";
				text += 'x';
				text += Short(static_cast<double>(multiplier));
				if (location.multipliers.size() > 1)
					text += fmt::format(" ({:.0f}%)", 100.0 * static_cast<double>(count) / static_cast<double>(location.arrows));
			}
			return text;
		}

		// Joins the alternative rule sets seen at a location with " or ". An empty set stands for
		// arrows that no rule touched and is spelled out as "no rule".
		std::string Rules(const Location& location)
		{
			std::string text;
			for (const auto& [rules, count] : location.rules)
				text += (text.empty() ? "" : " or ") + (rules.empty() ? std::string("no rule") : rules);
			return text;
		}

		// Returns the first node of that name, or null when the skeleton lacks it. The pointer
		// leads into `skeleton` and holds as long as that vector is unchanged.
		const SkeletonNode* Find(const std::vector<SkeletonNode>& skeleton, const std::string& name)
		{
			for (const auto& node : skeleton)
				if (node.name == name)
					return &node;
			return nullptr;
		}
	}

	std::string DrawSvg(const Picture& picture, const Measured& measured)
	{
		// The upper end of the colour scale: the highest multiplier rounded up, but no less than
		// 3, so that small multipliers do not look extreme. A highest value of 4.2 gives 5. Being
		// whole, it also puts the legend's last tick exactly at the bar's end.
		double top = 3.0;
		for (const auto& location : measured.locations)
			for (const auto& [multiplier, count] : location.multipliers)
				top = std::max(top, std::ceil(static_cast<double>(multiplier)));

		const auto subtitle = Wrapped(fmt::format("{}: {} against {}, seen from {}; {} arrows per location, seed {}",
										  measured.ini, picture.shot, picture.subject, picture.side ? "its side" : "the front",
										  measured.arrows, measured.seed),
			kSubtitleColumns);
		// The subtitle holds fixed words, so it has at least one line and the subtraction cannot
		// wrap around. Three lines give 32 pixels.
		const double below = kLineHeight * static_cast<double>(subtitle.size() - 1);  // what the subtitle's extra lines take
		const double tableTop = 90.0 + below;
		// The heights build on one another from here down, with 24 pixels per row and one row for
		// the header. Ten locations under a one-line subtitle end at 90 + 264 = 354, so the
		// figure's bottom at 740 places the legend; two notes then make the page 810 + 40 + 30 =
		// 880 high.
		const double rowsEnd = tableTop + 24.0 * static_cast<double>(measured.locations.size() + 1);
		const double legendY = std::max(kFigureTop + kFigureHeight, rowsEnd + 30.0) + below;
		const double notesY = legendY + 70.0;
		const double height = notesY + 20.0 * static_cast<double>(measured.notes.size()) + (measured.notes.empty() ? 0.0 : 30.0);

		std::string svg = fmt::format(
			"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
			"font-family=\"sans-serif\">\n"
			"<defs><pattern id=\"no-rule\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
			"patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#c8c8c8\"/>"
			"<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#8a8a8a\" stroke-width=\"2\"/></pattern></defs>\n"
			"<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
			"<text x=\"20\" y=\"32\" font-size=\"20\" font-weight=\"bold\">Damage multiplier by hit location</text>\n"
			"<text class=\"subtitle\" x=\"20\" y=\"54\" font-size=\"12\" fill=\"#444\">",
			kWidth, height);
		for (std::size_t i = 0; i < subtitle.size(); ++i)
			svg += fmt::format("<tspan x=\"20\" dy=\"{}\">{}</tspan>", i == 0 ? 0.0 : kLineHeight, Escape(subtitle[i]));
		svg += "</text>\n";

		// The figure, moved down by the subtitle's extra lines.
		const Projection at{ picture.skeleton, picture.side };
		// This shift covers the bones, the nodes, the side labels and the hit locations, whose
		// coordinates therefore leave `below` out. The group stays open until the last location
		// has been written.
		svg += fmt::format("<g transform=\"translate(0 {:.1f})\">\n", below);
		// The bones: a line from every node to its parent, but not from the root, which is the
		// actor's place and is drawn as a point.
		svg += "<g stroke=\"#999\" stroke-width=\"3\" stroke-linecap=\"round\">\n";
		for (const auto& node : picture.skeleton) {
			if (node.leaf || node.parent.empty())
				continue;
			const auto* parent = Find(picture.skeleton, node.parent);
			// A parent without a parent of its own is the root, so its children get no line. A
			// parent missing from the list is passed over in the same way.
			if (!parent || parent->parent.empty())
				continue;
			svg += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\"/>\n", at.X(parent->offset),
				at.Y(parent->offset), at.X(node.offset), at.Y(node.offset));
		}
		svg += "</g>\n";
		for (const auto& node : picture.skeleton) {
			// Nodes with a hitbox get no grey dot here; the numbered circles come from the
			// measured locations instead.
			if (node.leaf || node.hitbox)
				continue;
			svg += fmt::format("<circle class=\"{}\" cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3\" fill=\"#999\"><title>{}</title></circle>\n",
				node.parent.empty() ? "root" : "node", at.X(node.offset), at.Y(node.offset), Escape(node.name));
		}
		const double labelY = kFigureTop + kFigureHeight + 30.0;
		if (picture.side)
			svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" fill=\"#666\" text-anchor=\"middle\">its back</text>"
							   "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" fill=\"#666\" text-anchor=\"middle\">its front</text>\n",
				kFigureX - 170.0, labelY, kFigureX + 170.0, labelY);
		else
			svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" fill=\"#666\" text-anchor=\"middle\">"
							   "the actor's right</text><text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" fill=\"#666\" "
							   "text-anchor=\"middle\">its left</text>\n",
				kFigureX - 170.0, labelY, kFigureX + 170.0, labelY);

		// The hit locations, numbered as in the table.
		for (std::size_t i = 0; i < measured.locations.size(); ++i) {
			const auto& location = measured.locations[i];
			const auto mean = static_cast<double>(location.Mean());
			const bool varies = location.multipliers.size() > 1;
			const bool ruled = location.Ruled();
			// The fill follows whether a rule applied and not the number, so a location that a
			// rule leaves at x1 is white while one without a rule is hatched.
			const auto fill = ruled ? Colour(mean, top) : std::string(kNoRuleFill);
			const auto name = location.struck == location.node || location.struck.empty()
			                      ? location.node
			                      : location.node + " (counts as " + location.struck + ")";
			svg += fmt::format(
				"<g class=\"location{}\" data-node=\"{}\" data-multiplier=\"{}\">"
				"<title>{}: {}</title>"
				"<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"12\" fill=\"{}\" stroke=\"#222\" stroke-width=\"{}\"{}/>"
				"<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"9\" text-anchor=\"middle\">{}</text></g>\n",
				ruled ? "" : " no-rule", Escape(location.node), Short(mean), Escape(name),
				Escape(ruled ? Outcomes(location) : "no rule"), at.X(location.offset), at.Y(location.offset), fill,
				varies ? 2 : 1, varies ? " stroke-dasharray=\"3 2\"" : "", at.X(location.offset), at.Y(location.offset) + 3.0, i + 1);
		}
		// Ends the shifted group. What follows stands outside it and gets its offset through
		// `tableTop`, `legendY` and `notesY`.
		svg += "</g>\n";

		// The table.
		svg += fmt::format("<text x=\"{0}\" y=\"{4:.1f}\" font-size=\"13\" font-weight=\"bold\">#</text>"
						   "<text x=\"{1}\" y=\"{4:.1f}\" font-size=\"13\" font-weight=\"bold\">hit location</text>"
						   "<text x=\"{2}\" y=\"{4:.1f}\" font-size=\"13\" font-weight=\"bold\">multiplier</text>"
						   "<text x=\"{3}\" y=\"{4:.1f}\" font-size=\"13\" font-weight=\"bold\">rules applied</text>\n",
			kTableX, kTableX + 30.0, kTableX + 280.0, kTableX + 420.0, tableTop);
		for (std::size_t i = 0; i < measured.locations.size(); ++i) {
			const auto& location = measured.locations[i];
			const bool ruled = location.Ruled();
			const auto fill = ruled ? Colour(static_cast<double>(location.Mean()), top) : std::string(kNoRuleFill);
			const auto name = location.struck == location.node || location.struck.empty()
			                      ? location.node
			                      : location.node + " (counts as " + location.struck + ")";
			// The text's baseline; the swatch begins 12 pixels above it to sit level with the
			// letters. With `tableTop` 90 the first row's baseline is 114 and its swatch runs from
			// 102 to 118. The row numbers match the circles because both loops walk the same list
			// in order.
			const double y = tableTop + 24.0 + 24.0 * static_cast<double>(i);
			svg += fmt::format(
				"<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"16\" height=\"16\" fill=\"{}\" stroke=\"#222\"/>"
				"<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"12\">{}</text>"
				"<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"12\">{}</text>"
				"<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"12\">{}</text>"
				"<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"12\">{}</text>\n",
				kTableX - 24.0, y - 12.0, fill, kTableX, y, i + 1, kTableX + 30.0, y, Escape(name), kTableX + 280.0, y,
				Escape(ruled ? Outcomes(location) : "x1 (no rule)"), kTableX + 420.0, y, Escape(Rules(location)));
		}

		// The legend: the colour scale from 0 to `top`, white at 1, and the look of no rule.
		const double legendWidth = 400.0;
		// The white stop stands at 1 / top, so the gradient has the same two ramps as Colour. With
		// `top` 3 it lies a third along the bar, just where the x1 tick is drawn.
		svg += fmt::format("<defs><linearGradient id=\"scale\" x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\">"
						   "<stop offset=\"0\" stop-color=\"{}\"/><stop offset=\"{:.4f}\" stop-color=\"{}\"/>"
						   "<stop offset=\"1\" stop-color=\"{}\"/></linearGradient></defs>\n"
						   "<text x=\"{}\" y=\"{:.1f}\" font-size=\"12\">damage multiplier (dashed: it varies with the "
						   "percent rolls; the colour is the average)</text>\n"
						   "<rect x=\"{}\" y=\"{:.1f}\" width=\"{}\" height=\"16\" fill=\"url(#scale)\" stroke=\"#222\"/>\n"
						   "<rect class=\"no-rule-key\" x=\"{:.1f}\" y=\"{:.1f}\" width=\"16\" height=\"16\" fill=\"{}\" stroke=\"#222\"/>"
						   "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"12\">no rule applied</text>\n",
			Hex(kLow), 1.0 / top, Hex(kNeutral), Hex(kHigh), kTableX, legendY - 8.0, kTableX, legendY, legendWidth,
			kTableX + legendWidth + 20.0, legendY, kNoRuleFill, kTableX + legendWidth + 42.0, legendY + 13.0);
		// Half steps up to 1 and whole steps after it: 0, 0.5, 1, 2, 3 for a `top` of 3. The small
		// allowance keeps the last tick from being lost to rounding.
		for (double tick = 0.0; tick <= top + 1e-9; tick += tick < 1.0 ? 0.5 : 1.0)
			svg += fmt::format("<line x1=\"{0:.1f}\" x2=\"{0:.1f}\" y1=\"{1:.1f}\" y2=\"{2:.1f}\" stroke=\"#222\"/>"
							   "<text x=\"{0:.1f}\" y=\"{3:.1f}\" font-size=\"11\" text-anchor=\"middle\">x{4}</text>\n",
				kTableX + legendWidth * tick / top, legendY + 16.0, legendY + 21.0, legendY + 34.0, Short(tick));

		// The rules the picture does not show.
		if (!measured.notes.empty()) {
			svg += fmt::format("<text x=\"20\" y=\"{:.1f}\" font-size=\"13\" font-weight=\"bold\">Rules no arrow of the "
							   "picture received</text>\n",
				notesY);
			// The first note stands one line below the heading. The last is at notesY + 20 for
			// each note, which leaves the 30 pixels added to `height` as the margin beneath it.
			for (std::size_t i = 0; i < measured.notes.size(); ++i)
				svg += fmt::format("<text class=\"not-drawn\" x=\"20\" y=\"{:.1f}\" font-size=\"12\">{}</text>\n",
					notesY + 20.0 * static_cast<double>(i + 1), Escape(measured.notes[i]));
		}
		svg += "</svg>\n";
		return svg;
	}
}
