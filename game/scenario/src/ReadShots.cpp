// Reading the shots: who shoots whom with what, where the arrow strikes, how it flew and
// where its hit lands; arrows shot together in a volley; and the waits between them, which
// the reader turns into the steps the game takes in turn.
#include "Flight.h"
#include "ReadParts.h"
#include "scenario/Skeleton.h"

namespace scenario::detail
{
	namespace
	{
		constexpr std::string_view kShotKeys[] = { "name", "shooter", "target", "weapon", "ammo",
			"node", "point", "hitPoint", "reported", "damage", "time", "distance", "velocity", "impactResult", "gameImpact",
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
			if (reader.Get(value, path, "hitPoint", point))
				shot.hitPoint = point;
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

	namespace
	{
		using Kind = Step::Kind;

		// What an entry of "shots" (or of a volley) is: a wait, a volley or else a shot.
		bool IsWait(const Json& value) { return value.is_object() && value.contains("wait"); }
		bool IsVolley(const Json& value) { return value.is_object() && value.contains("volley"); }

		// "wait" and "volley" make an entry what it is, so a shot's keys beside them are a shot
		// written into the wrong entry, not a misspelling: say so rather than list one key.
		void CheckAlone(Reader& reader, const Json& value, const std::string& path, std::string_view key, std::string_view what)
		{
			for (const auto& [name, member] : value.items())
				if (name != key)
					reader.Error(Member(path, name), std::string(what) + " holds nothing but \"" + std::string(key) +
						"\"; give a shot its own entry");
		}

		// The seconds of a wait; none when it is a mistake (reported).
		std::optional<float> ReadWait(Reader& reader, const Json& value, const std::string& path)
		{
			// A wait beside other keys is still checked: every mistake is listed at once.
			CheckAlone(reader, value, path, "wait", "a wait");
			// Checked as written: as a float, 86400.0000001 would be the longest wait itself.
			double seconds = 0.0;
			if (!reader.Get(value, path, "wait", seconds))
				return std::nullopt;
			if (seconds < 0.0 || seconds > static_cast<double>(kLongestWait)) {
				reader.Error(Member(path, "wait"), "a wait lasts from 0 to " + std::to_string(static_cast<int>(kLongestWait)) +
					" seconds");
				return std::nullopt;
			}
			return static_cast<float>(seconds);
		}

		class ShotList
		{
		public:
			ShotList(Reader& reader, Scenario& scenario, const Names& names)
				: _reader(reader), _scenario(scenario), _names(names)
			{
			}

			// One arrow: its index in the scenario's shots.
			std::size_t Arrow(const Json& value, const std::string& path, std::size_t volley)
			{
				Shot shot;
				ReadShot(_reader, value, path, shot, _names);
				CheckFlight(shot, path);
				const auto index = _scenario.shots.size();
				if (shot.name.empty())
					shot.name = "shot " + std::to_string(index + 1);
				shot.volley = volley;
				_scenario.shots.push_back(std::move(shot));
				return index;
			}

			// The arrows strike one after another, with the waits among them, and only then are
			// their hits processed, in the same order.
			void Volley(const Json& value, const std::string& path)
			{
				CheckAlone(_reader, value, path, "volley", "a volley");
				const auto listPath = Member(path, "volley");
				const auto& list = value.at("volley");
				if (!_reader.Array(list, listPath))
					return;
				const auto number = ++_volleys;
				_scenario.timed = true;
				std::vector<std::size_t> arrows;
				for (std::size_t i = 0; i < list.size(); ++i) {
					const auto& entry = list[i];
					const auto entryPath = Element(listPath, i);
					if (IsWait(entry)) {
						Wait(entry, entryPath);
					} else if (IsVolley(entry)) {
						_reader.Error(entryPath, "a volley cannot hold another volley; list its arrows here");
					} else {
						arrows.push_back(Arrow(entry, entryPath, number));
						Add({ Kind::kStrike, arrows.back(), 0.0F });
					}
				}
				if (arrows.empty())
					_reader.Error(listPath, "no arrow in the volley: nothing strikes");
				for (const auto arrow : arrows)
					Add({ Kind::kHit, arrow, 0.0F });
				Add({ Kind::kShowHud, 0, 0.0F });
			}

			void Read(const Json& shots)
			{
				bool waited = true;  // nothing to wait for before the first entry
				for (std::size_t i = 0; i < shots.size(); ++i) {
					const auto& entry = shots[i];
					const auto path = Element("shots", i);
					if (IsWait(entry)) {
						Wait(entry, path);
						waited = true;
						continue;
					}
					// A second between two entries, unless a wait says how long.
					if (!waited)
						Add({ Kind::kWait, 0, kSecondsBetweenShots });
					waited = false;
					if (IsVolley(entry)) {
						Volley(entry, path);
					} else {
						const auto arrow = Arrow(entry, path, 0);
						Add({ Kind::kStrike, arrow, 0.0F });
						Add({ Kind::kHit, arrow, 0.0F });
						Add({ Kind::kShowHud, 0, 0.0F });
					}
				}
				if (_scenario.shots.empty() && _volleys == 0)
					_reader.Error("shots", "no arrow among the shots: nothing to play");
			}

		private:
			void Add(const Step& step) { _scenario.steps.push_back(step); }

			// Where the arrow strikes: its point, else the node's place, else the target's feet.
			[[nodiscard]] static Point3 StruckPoint(const Shot& shot, const Actor& target)
			{
				if (shot.point)
					return InDouble(*shot.point);
				auto at = InDouble(target.position);
				const auto add = [&](const Vec3& offset) {
					for (std::size_t i = 0; i < 3; ++i)
						at[i] += static_cast<double>(offset[i]);
				};
				if (target.skeleton == Skeleton::kCustom) {
					if (const auto* node = FindNode(target.root, shot.node))
						add(node->offset);
				} else if (target.skeleton == Skeleton::kHumanoid && !shot.node.empty()) {
					for (const auto& node : HumanoidSkeleton())
						if (node.name == shot.node)
							add(node.offset);
				}
				return at;
			}

			[[nodiscard]] static const Node* FindNode(const Node& node, const std::string& name)
			{
				if (node.name == name)
					return &node;
				for (const auto& child : node.children)
					if (const auto* found = FindNode(child, name))
						return found;
				return nullptr;
			}

			// The figures the game keeps as floats must fit one: far points, tiny speeds.
			void CheckFlight(const Shot& shot, const std::string& path)
			{
				const auto* target = FindActor(_scenario, shot.target);
				const auto* shooter = shot.shooter.empty() ? nullptr : FindActor(_scenario, shot.shooter);
				if (!target || (!shot.shooter.empty() && !shooter))
					return;  // already reported
				std::optional<Point3> from;
				if (shooter)
					from = InDouble(shooter->position);
				const auto point = StruckPoint(shot, *target);
				if (!FitsAFloat(point, FlightOf(shot, from, point)))
					_reader.Error(path, "the arrow's flight to where it strikes is beyond the game's floats (more than "
										"3.4e38 units, units per second or seconds); bring the points closer");
			}

			void Wait(const Json& value, const std::string& path)
			{
				_scenario.timed = true;
				if (const auto seconds = ReadWait(_reader, value, path))
					Add({ Kind::kWait, 0, *seconds });
			}

			Reader& _reader;
			Scenario& _scenario;
			const Names& _names;
			std::size_t _volleys{ 0 };
		};
	}

	void ReadShots(Reader& reader, const Json& root, Scenario& scenario, const Names& names)
	{
		if (!reader.Require(root, "", "shots"))
			return;
		const auto& shots = root.at("shots");
		if (!reader.Array(shots, "shots"))
			return;
		if (shots.empty()) {
			reader.Error("shots", "no shots: nothing to play");
			return;
		}
		ShotList{ reader, scenario, names }.Read(shots);
	}
}
