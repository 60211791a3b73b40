// The picture: its scenario, the measurement of the played shots, and the SVG. The skeleton's
// shape comes from the world's humanoid (HumanoidSkeleton), its colours from the shots.
#include "scenario/Picture.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "scenario/Skeleton.h"

namespace scenario
{
	namespace
	{
		constexpr const char* kTarget = "npc";
		constexpr float kArrowDamage = 20.0F;

		// Page layout, in pixels: the figure on the left, the table and legend on the right.
		constexpr double kPixelsPerUnit = 5.0;
		constexpr double kFigureX = 220.0;   // the skeleton's centre line
		constexpr double kFigureBase = 740.0;  // its feet
		constexpr double kTableX = 470.0;
		constexpr double kWidth = 1080.0;
		constexpr double kHeight = 800.0;

		struct Rgb
		{
			double r, g, b;
		};
		constexpr Rgb kLow{ 33, 102, 172 };     // no damage
		constexpr Rgb kNeutral{ 247, 247, 247 };  // as the game deals it
		constexpr Rgb kHigh{ 178, 24, 43 };

		Rgb Mix(Rgb a, Rgb b, double t)
		{
			t = std::clamp(t, 0.0, 1.0);
			return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
		}

		std::string Hex(Rgb c)
		{
			return fmt::format("#{:02x}{:02x}{:02x}", static_cast<int>(std::lround(c.r)), static_cast<int>(std::lround(c.g)),
				static_cast<int>(std::lround(c.b)));
		}

		// Blue below 1, white at 1, red towards `top`.
		std::string Colour(double multiplier, double top)
		{
			return Hex(multiplier <= 1.0 ? Mix(kLow, kNeutral, multiplier) : Mix(kNeutral, kHigh, (multiplier - 1.0) / (top - 1.0)));
		}

		std::string Escape(const std::string& text)
		{
			std::string out;
			for (const char c : text) {
				switch (c) {
				case '&':
					out += "&amp;";
					break;
				case '<':
					out += "&lt;";
					break;
				case '>':
					out += "&gt;";
					break;
				case '"':
					out += "&quot;";
					break;
				default:
					out += c;
				}
			}
			return out;
		}

		std::string Short(double value) { return fmt::format("{:.3g}", value); }

		// Seen from the front: the actor's right (+x) is on the viewer's left.
		double ScreenX(const Vec3& offset) { return kFigureX - static_cast<double>(offset[0]) * kPixelsPerUnit; }
		double ScreenY(const Vec3& offset) { return kFigureBase - static_cast<double>(offset[2]) * kPixelsPerUnit; }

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

		std::string Rules(const Location& location)
		{
			std::string text;
			for (const auto& [rules, count] : location.rules)
				text += (text.empty() ? "" : " or ") + (rules.empty() ? std::string("no rule") : rules);
			return text;
		}
	}

	float Location::Mean() const
	{
		double sum = 0.0;
		for (const auto& [multiplier, count] : multipliers)
			sum += static_cast<double>(multiplier) * static_cast<double>(count);
		return arrows ? static_cast<float>(sum / static_cast<double>(arrows)) : 0.0F;
	}

	Scenario PictureScenario(std::size_t arrows)
	{
		Scenario s;
		s.description = "The player's arrows against a default NPC, at every hit location";
		s.races.push_back(Race{ "NordRace", "Nord", { "ActorTypeNPC" } });
		s.weapons.push_back(Weapon{ "HuntingBow", "Hunting Bow", { "WeapTypeBow" }, 10, RE::ActorValue::kArchery });
		s.ammo.push_back(Ammo{ "IronArrow", "Iron Arrow", {}, false });
		s.player.id = kPlayer;
		s.player.editorID = "Player";
		s.player.name = "Player";
		s.player.race = "NordRace";
		Actor npc;
		npc.id = kTarget;
		npc.editorID = "DefaultNPC";
		npc.name = "Default NPC";
		npc.race = "NordRace";
		npc.position = { 0.0F, 1000.0F, 0.0F };
		s.actors.push_back(std::move(npc));
		s.heal = true;
		for (const auto& node : HumanoidSkeleton()) {
			if (!node.hitbox || node.leaf)
				continue;
			for (std::size_t i = 0; i < arrows; ++i) {
				Shot shot;
				shot.name = node.name;
				shot.shooter = kPlayer;
				shot.target = kTarget;
				shot.weapon = "HuntingBow";
				shot.ammo = "IronArrow";
				shot.node = node.name;
				shot.damage = kArrowDamage;
				s.shots.push_back(std::move(shot));
			}
		}
		return s;
	}

	Measured Measure(const Scenario& scenario, const Report& report)
	{
		Measured measured;
		measured.ini = report.ini;
		measured.seed = report.seed;
		for (std::size_t i = 0; i < report.shots.size() && i < scenario.shots.size(); ++i) {
			const auto& shot = report.shots[i];
			const auto& node = scenario.shots[i].node;
			auto found = std::find_if(measured.locations.begin(), measured.locations.end(),
				[&](const Location& l) { return l.node == node; });
			if (found == measured.locations.end()) {
				Location location;
				location.node = node;
				for (const auto& bone : HumanoidSkeleton())
					if (bone.name == node)
						location.offset = bone.offset;
				measured.locations.push_back(std::move(location));
				found = measured.locations.end() - 1;
			}
			auto& location = *found;
			location.struck = shot.handled ? shot.node : "(ignored)";
			// Grouped at four decimals: float products of the same rules are the same number.
			const float multiplier = shot.damageBefore != 0.0F ? std::round(shot.damageAfter / shot.damageBefore * 10000.0F) / 10000.0F
			                                                   : 1.0F;
			++location.multipliers[multiplier];
			std::string rules;
			for (const auto& rule : shot.rules)
				rules += (rules.empty() ? "" : "+") + rule;
			++location.rules[rules];
			++location.arrows;
		}
		for (const auto& location : measured.locations)
			measured.arrows = std::max(measured.arrows, location.arrows);
		return measured;
	}

	std::string DrawSvg(const Measured& measured)
	{
		double top = 3.0;
		for (const auto& location : measured.locations)
			for (const auto& [multiplier, count] : location.multipliers)
				top = std::max(top, std::ceil(static_cast<double>(multiplier)));

		std::string svg = fmt::format(
			"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
			"font-family=\"sans-serif\">\n"
			"<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
			"<text x=\"20\" y=\"32\" font-size=\"20\" font-weight=\"bold\">Damage multiplier by hit location</text>\n"
			"<text x=\"20\" y=\"54\" font-size=\"12\" fill=\"#444\">{2}: the player's arrows ({3:g} damage) against a "
			"default NPC (NordRace, male, no armour, base health 100), seen from the front; {4} arrows per location, "
			"seed {5}</text>\n",
			kWidth, kHeight, Escape(measured.ini), kArrowDamage, measured.arrows, measured.seed);

		// The bones: a line from every node to its parent.
		const auto& skeleton = HumanoidSkeleton();
		svg += "<g stroke=\"#999\" stroke-width=\"3\" stroke-linecap=\"round\">\n";
		for (const auto& node : skeleton) {
			if (node.leaf || node.parent.empty())
				continue;
			for (const auto& parent : skeleton)
				if (parent.name == node.parent)
					svg += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\"/>\n", ScreenX(parent.offset),
						ScreenY(parent.offset), ScreenX(node.offset), ScreenY(node.offset));
		}
		svg += "</g>\n";
		for (const auto& node : skeleton)
			if (!node.leaf && !node.hitbox)
				svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3\" fill=\"#999\"><title>{}</title></circle>\n",
					ScreenX(node.offset), ScreenY(node.offset), Escape(node.name));
		svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" fill=\"#666\" text-anchor=\"middle\">"
						   "the actor's right</text>\n<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" fill=\"#666\" "
						   "text-anchor=\"middle\">its left</text>\n",
			kFigureX - 170.0, kFigureBase + 30.0, kFigureX + 170.0, kFigureBase + 30.0);

		// The hit locations, numbered as in the table.
		svg += fmt::format("<text x=\"{}\" y=\"90\" font-size=\"13\" font-weight=\"bold\">#</text>"
						   "<text x=\"{}\" y=\"90\" font-size=\"13\" font-weight=\"bold\">hit location</text>"
						   "<text x=\"{}\" y=\"90\" font-size=\"13\" font-weight=\"bold\">multiplier</text>"
						   "<text x=\"{}\" y=\"90\" font-size=\"13\" font-weight=\"bold\">rules applied</text>\n",
			kTableX, kTableX + 30.0, kTableX + 280.0, kTableX + 420.0);
		for (std::size_t i = 0; i < measured.locations.size(); ++i) {
			const auto& location = measured.locations[i];
			const auto mean = static_cast<double>(location.Mean());
			const bool varies = location.multipliers.size() > 1;
			const auto fill = Colour(mean, top);
			const auto name = location.struck == location.node || location.struck.empty()
			                      ? location.node
			                      : location.node + " (counts as " + location.struck + ")";
			svg += fmt::format(
				"<g class=\"location\" data-node=\"{}\" data-multiplier=\"{}\">"
				"<title>{}: {}</title>"
				"<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"12\" fill=\"{}\" stroke=\"#222\" stroke-width=\"{}\"{}/>"
				"<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"9\" text-anchor=\"middle\">{}</text></g>\n",
				Escape(location.node), Short(mean), Escape(name), Escape(Outcomes(location)), ScreenX(location.offset),
				ScreenY(location.offset), fill, varies ? 2 : 1, varies ? " stroke-dasharray=\"3 2\"" : "",
				ScreenX(location.offset), ScreenY(location.offset) + 3.0, i + 1);
			const double y = 114.0 + 24.0 * static_cast<double>(i);
			svg += fmt::format(
				"<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"16\" height=\"16\" fill=\"{}\" stroke=\"#222\"/>"
				"<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"12\">{}</text>"
				"<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"12\">{}</text>"
				"<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"12\">{}</text>"
				"<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"12\">{}</text>\n",
				kTableX - 24.0, y - 12.0, fill, kTableX, y, i + 1, kTableX + 30.0, y, Escape(name), kTableX + 280.0, y,
				Escape(Outcomes(location)), kTableX + 420.0, y, Escape(Rules(location)));
		}

		// The legend: the colour scale from 0 to `top`, white at 1.
		const double legendY = kHeight - 60.0;
		const double legendWidth = 400.0;
		svg += fmt::format("<defs><linearGradient id=\"scale\" x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\">"
						   "<stop offset=\"0\" stop-color=\"{}\"/><stop offset=\"{:.4f}\" stop-color=\"{}\"/>"
						   "<stop offset=\"1\" stop-color=\"{}\"/></linearGradient></defs>\n"
						   "<text x=\"{}\" y=\"{:.1f}\" font-size=\"12\">damage multiplier (dashed: it varies with the "
						   "percent rolls; the colour is the average)</text>\n"
						   "<rect x=\"{}\" y=\"{:.1f}\" width=\"{}\" height=\"16\" fill=\"url(#scale)\" stroke=\"#222\"/>\n",
			Hex(kLow), 1.0 / top, Hex(kNeutral), Hex(kHigh), kTableX, legendY - 8.0, kTableX, legendY, legendWidth);
		for (double tick = 0.0; tick <= top + 1e-9; tick += tick < 1.0 ? 0.5 : 1.0)
			svg += fmt::format("<line x1=\"{0:.1f}\" x2=\"{0:.1f}\" y1=\"{1:.1f}\" y2=\"{2:.1f}\" stroke=\"#222\"/>"
							   "<text x=\"{0:.1f}\" y=\"{3:.1f}\" font-size=\"11\" text-anchor=\"middle\">x{4}</text>\n",
				kTableX + legendWidth * tick / top, legendY + 16.0, legendY + 21.0, legendY + 34.0, Short(tick));
		svg += "</svg>\n";
		return svg;
	}
}
