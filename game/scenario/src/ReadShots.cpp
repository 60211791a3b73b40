// Reading the shots: who shoots whom with what, where the arrow strikes, and how it flew.
#include "ReadParts.h"

namespace scenario::detail
{
	namespace
	{
		constexpr std::string_view kShotKeys[] = { "name", "shooter", "target", "weapon", "ammo",
			"node", "point", "reported", "damage", "time", "distance", "velocity", "impactResult", "gameImpact",
			"validTarget", "lineOfSight" };

		constexpr std::string_view kResults[] = { "none", "destroy", "bounce", "impale", "stick" };

		// The node must be one of the target's; a humanoid's are many, so only near misses are named.
		void CheckNode(Reader& reader, const std::string& path, const Shot& shot, const Names& names)
		{
			const auto nodes = names.nodes.find(shot.target);
			if (nodes == names.nodes.end() || nodes->second.contains(shot.node))
				return;
			const auto& known = nodes->second;
			if (known.empty()) {
				reader.Error(path, "\"" + shot.target + "\" has no skeleton, so no node can be struck; give a \"point\"");
				return;
			}
			std::string message = "\"" + shot.target + "\" has no node \"" + shot.node + "\"";
			if (!names.humanoids.contains(shot.target)) {
				reader.Error(path, message + " (its nodes: " + JoinNames({ known.begin(), known.end() }) + ")");
				return;
			}
			std::vector<std::string> close;
			const auto wanted = Lower(shot.node);
			for (const auto& name : known)
				if (!wanted.empty() && Lower(name).find(wanted) != std::string::npos)
					close.push_back("\"" + name + "\"");
			if (!close.empty() && close.size() <= 3)
				message += "; did you mean " + JoinNames(close) + "?";
			reader.Error(path, message + " (`tarsivel-sim nodes` lists the humanoid's nodes)");
		}

		void ReadShot(Reader& reader, const Json& value, const std::string& path, Shot& shot, const Names& names)
		{
			shot.line = reader.Doc().LineOf(path);
			if (!reader.Object(value, path, kShotKeys))
				return;
			reader.Get(value, path, "name", shot.name);
			if (reader.Has(value, "shooter") && !value.at("shooter").is_null() &&
				reader.Get(value, path, "shooter", shot.shooter))
				CheckReference(reader, Member(path, "shooter"), shot.shooter, names.actors, "actor", "actors");
			if (reader.Require(value, path, "target") && reader.Get(value, path, "target", shot.target))
				CheckReference(reader, Member(path, "target"), shot.target, names.actors, "actor", "actors");
			if (reader.Get(value, path, "weapon", shot.weapon))
				CheckReference(reader, Member(path, "weapon"), shot.weapon, names.weapons, "weapon", "weapons");
			if (reader.Get(value, path, "ammo", shot.ammo))
				CheckReference(reader, Member(path, "ammo"), shot.ammo, names.ammo, "ammunition", "ammo");

			const bool hasNode = reader.Get(value, path, "node", shot.node);
			Vec3 point{};
			if (reader.Get(value, path, "point", point))
				shot.point = point;
			reader.Get(value, path, "reported", shot.reported);
			if (!hasNode && !reader.Has(value, "point"))
				reader.Error(path, "missing \"node\" or \"point\": where does the arrow strike?");
			if (hasNode)
				CheckNode(reader, Member(path, "node"), shot, names);
			if (!hasNode && reader.Has(value, "reported"))
				reader.Error(Member(path, "reported"), "only a \"node\" can be reported as struck");

			if (reader.Get(value, path, "damage", shot.damage) && shot.damage < 0.0F)
				reader.Error(Member(path, "damage"), "a hit's damage cannot be negative");
			float number = 0.0F;
			if (reader.Get(value, path, "time", number)) {
				if (number < 0.0F)
					reader.Error(Member(path, "time"), "the time in flight cannot be negative");
				shot.time = number;
			}
			if (reader.Get(value, path, "distance", number)) {
				if (number < 0.0F)
					reader.Error(Member(path, "distance"), "the distance flown cannot be negative");
				shot.distance = number;
			}
			Vec3 velocity{};
			if (reader.Get(value, path, "velocity", velocity))
				shot.velocity = velocity;
			std::size_t result = 0;
			if (reader.Choice(value, path, "impactResult", kResults, result))
				shot.impactResult = static_cast<RE::ImpactResult>(result);
			if (reader.Get(value, path, "gameImpact", shot.gameImpact))
				CheckReference(reader, Member(path, "gameImpact"), shot.gameImpact, names.impacts, "impact", "impacts");
			reader.Get(value, path, "validTarget", shot.validTarget);
			reader.Get(value, path, "lineOfSight", shot.lineOfSight);
			if (!shot.validTarget && shot.shooter.empty())
				reader.Error(Member(path, "validTarget"), "only a shooter can refuse a target");
		}
	}

	void ReadShots(Reader& reader, const Json& root, Scenario& scenario, const Names& names)
	{
		if (!reader.Require(root, "", "shots"))
			return;
		const auto& shots = root.at("shots");
		if (!reader.Array(shots, "shots"))
			return;
		if (shots.empty())
			reader.Error("shots", "no shots: nothing to play");
		for (std::size_t i = 0; i < shots.size(); ++i) {
			Shot shot;
			ReadShot(reader, shots[i], Element("shots", i), shot, names);
			if (shot.name.empty())
				shot.name = "shot " + std::to_string(i + 1);
			scenario.shots.push_back(std::move(shot));
		}
	}
}
