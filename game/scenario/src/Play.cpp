// Playing the shots: each becomes one arrow of the game's (sim::Game::FireArrow), and what the
// game's recorders and the plug-in's debug output gained during it becomes its report.
#include "scenario/Play.h"

#include <cmath>
#include <string_view>

#include "host/DebugOutput.h"
#include "sim/Feedback.h"
#include "sim/Game.h"
#include "sim/Skeleton.h"

namespace scenario
{
	namespace
	{
		constexpr std::string_view kNodeLine = "Tarsivel: node ";
		constexpr std::string_view kRuleLine = "Tarsivel: rule ";
		constexpr std::string_view kWidgetCall = "_root.widget.PopupText";

		RE::NiPoint3 Point(const Vec3& v) { return { v[0], v[1], v[2] }; }
		Vec3 FromPoint(const RE::NiPoint3& p) { return { p.x, p.y, p.z }; }
		float Length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

		// How long each record of the game was before the shot.
		struct Marks
		{
			std::size_t invocations, notifications, dropped, console, sounds, silent, casts, awards;
		};

		Marks Mark()
		{
			return { sim::Invocations().size(), sim::Notifications().size(), sim::DroppedNotifications(),
				sim::ConsoleLines().size(), sim::PlayedSounds().size(), sim::UnplayableSounds().size(), sim::Casts().size(),
				sim::ExperienceAwards().size() };
		}

		template <class T>
		std::vector<T> Since(std::vector<T> all, std::size_t mark)
		{
			all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())));
			return all;
		}

		struct EffectState
		{
			const RE::ActiveEffect* effect;
			float magnitude;
			float duration;
		};

		std::vector<EffectState> Effects(const RE::Actor* actor)
		{
			std::vector<EffectState> states;
			if (auto* list = actor->GetActiveEffectList())
				list->ForEach([&](const RE::ActiveEffect* effect) {
					states.push_back({ effect, effect->magnitude, effect->duration });
				});
			return states;
		}

		template <class K>
		std::string NameIn(const std::map<K, std::string>& names, K key)
		{
			const auto found = names.find(key);
			return found == names.end() ? std::string{} : found->second;
		}

		// The widget's eight arguments: texts, sizes, colours, x, y, scale, player weight, true.
		void DecodeWidgetCall(const sim::Invocation& call, std::vector<FloatingText>& out)
		{
			if (call.path != kWidgetCall || call.args.size() < 7)
				return;
			const auto& texts = call.args[0].items;
			const auto& sizes = call.args[1].items;
			const auto& colours = call.args[2].items;
			for (std::size_t i = 0; i < texts.size(); ++i) {
				FloatingText text;
				text.text = texts[i].string;
				text.size = i < sizes.size() ? static_cast<std::uint32_t>(sizes[i].number) : 0U;
				text.colour = i < colours.size() ? static_cast<std::uint32_t>(colours[i].number) : 0U;
				text.x = call.args[3].number;
				text.y = call.args[4].number;
				text.scale = call.args[5].number;
				text.playerWeight = call.args[6].number;
				out.push_back(std::move(text));
			}
		}

		// What a shot leaves to defaults: the velocity towards the point, the distance from the
		// shooter, and the time those take.
		void Flight(const Shot& shot, const RE::Actor* shooter, const Vec3& point, ShotReport& r)
		{
			Vec3 from{};
			if (shooter)
				from = FromPoint(shooter->GetPosition());
			const Vec3 towards{ point[0] - from[0], point[1] - from[1], point[2] - from[2] };
			const float apart = Length(towards);
			if (shot.velocity)
				r.velocity = *shot.velocity;
			else if (shooter && apart > 0.0F)
				r.velocity = { towards[0] / apart * kDefaultSpeed, towards[1] / apart * kDefaultSpeed,
					towards[2] / apart * kDefaultSpeed };
			else
				r.velocity = { 0.0F, kDefaultSpeed, 0.0F };
			r.distance = shot.distance ? *shot.distance : shooter ? apart : kDefaultTrapDistance;
			const float speed = Length(r.velocity);
			r.time = shot.time ? *shot.time : speed > 0.0F ? r.distance / speed : 0.0F;
		}

		void Collect(const Marks& marks, const World& world, ShotReport& r)
		{
			for (const auto& cast : Since(sim::Casts(), marks.casts))
				r.casts.push_back(CastRecord{ NameIn<const RE::TESForm*>(world.editorIDs, RE::AsForm(cast.spell)),
					cast.spell ? cast.spell->GetFullName() : "", NameIn<const RE::TESObjectREFR*>(world.ids, RE::AsReference(cast.caster)),
					NameIn<const RE::TESObjectREFR*>(world.ids, cast.target) });
			for (const auto& call : Since(sim::Invocations(), marks.invocations))
				DecodeWidgetCall(call, r.floating);
			for (const auto& note : Since(sim::Notifications(), marks.notifications))
				r.hud.push_back(HudLine{ note.text, note.dropIfQueued });
			r.hudDropped = sim::DroppedNotifications() - marks.dropped;
			r.console = Since(sim::ConsoleLines(), marks.console);
			r.sounds = Since(sim::PlayedSounds(), marks.sounds);
			r.silentSounds = Since(sim::UnplayableSounds(), marks.silent);
			for (const auto& award : Since(sim::ExperienceAwards(), marks.awards))
				r.experience.push_back(Award{ SkillName(award.skill), award.amount });
		}

		void ReadDebugOutput(ShotReport& r)
		{
			for (const auto& line : host::TakeDebugOutput()) {
				const std::string_view text{ line };
				if (text.starts_with(kNodeLine)) {
					r.handled = true;
					r.node = text.substr(kNodeLine.size());
				} else if (text.starts_with(kRuleLine)) {
					r.rules.emplace_back(text.substr(kRuleLine.size()));
				}
			}
		}

		// The entry tests of the impact handler that a scenario can fail, in their order.
		std::string WhyIgnored(const Shot& shot, const RE::Actor* target, const World& world)
		{
			if (shot.target.empty() || !target)
				return "no target";
			for (const auto& actor : world.deadActors)
				if (actor == shot.target)
					return "the target is dead";
			if (!shot.validTarget)
				return "the shooter does not count the target as a valid target";
			if (!world.bodies.contains(shot.target))
				return "the target has no 3D";
			// A reported node is taken as it is, unless IgnoreHitboxCheck makes the plug-in search.
			return "no eligible node within 1000 units of the point";
		}

		ShotReport Play(const Shot& shot, std::size_t number, const World& world, bool feedback)
		{
			auto& game = sim::Game::Get();
			ShotReport r;
			r.number = number;
			r.name = shot.name;
			r.shooter = shot.shooter;
			r.target = shot.target;
			r.weapon = shot.weapon;
			r.ammo = shot.ammo;

			auto* target = world.actors.at(shot.target);
			auto* shooter = shot.shooter.empty() ? nullptr : world.actors.at(shot.shooter);
			RE::NiAVObject* node = nullptr;
			if (!shot.node.empty())
				if (const auto body = world.bodies.find(shot.target); body != world.bodies.end())
					node = sim::FindNode(body->second, shot.node);
			r.point = shot.point ? *shot.point : node ? FromPoint(node->world.translate) : FromPoint(target->GetPosition());
			auto* reported = shot.reported && node ? node->AsNode() : nullptr;
			if (reported)
				r.reportedNode = shot.node;
			Flight(shot, shooter, r.point, r);

			auto arrow = sim::Shot::At(shooter, target, Point(r.point), reported);
			arrow.weapon = shot.weapon.empty() ? nullptr : world.weapons.at(shot.weapon);
			arrow.ammo = shot.ammo.empty() ? nullptr : world.ammo.at(shot.ammo);
			arrow.livingTime = r.time;
			arrow.distanceMoved = r.distance;
			arrow.velocity = Point(r.velocity);
			arrow.impactResult = shot.impactResult;
			arrow.impacts.front().result = shot.impactResult;
			arrow.damage = shot.damage;
			arrow.gameImpact = shot.gameImpact.empty() ? nullptr : world.impacts.at(shot.gameImpact);

			auto* player = sim::Player();
			if (shooter && !shot.validTarget)
				sim::SetValidTarget(shooter, target, false);
			if (!shot.lineOfSight)
				sim::SetLineOfSight(player, target, false);

			const auto marks = feedback ? Mark() : Marks{};
			r.healthBefore = sim::Health(target);
			const auto effectsBefore = Effects(target);
			(void)host::TakeDebugOutput();  // only this shot's lines

			const auto result = game.FireArrow(arrow);

			ReadDebugOutput(r);
			if (!r.handled)
				r.ignored = WhyIgnored(shot, target, world);
			r.damageBefore = shot.damage;
			r.damageAfter = result.hitProcessed ? result.damageApplied : 0.0F;
			r.healthAfter = sim::Health(target);
			r.impactResult = result.projectileImpactResult;
			r.bounced = shot.impactResult == RE::ImpactResult::kStick && r.impactResult == RE::ImpactResult::kBounce;
			r.impact = result.impactUsed ? NameIn<const RE::TESForm*>(world.editorIDs, RE::AsForm(result.impactUsed)) : "";
			if (feedback)
				Collect(marks, world, r);
			for (const auto& before : effectsBefore) {
				const auto* effect = before.effect;
				if (effect->magnitude != before.magnitude || effect->duration != before.duration)
					r.amplified.push_back(Amplified{ NameIn<const RE::TESForm*>(world.editorIDs, RE::AsForm(effect->GetBaseObject())),
						before.magnitude, effect->magnitude, before.duration, effect->duration });
			}

			if (shooter && !shot.validTarget)
				sim::SetValidTarget(shooter, target, true);
			if (!shot.lineOfSight)
				sim::SetLineOfSight(player, target, true);
			// A second between shots: the HUD has shown what was queued, old pending hits expire.
			game.AdvanceClock(game.ClockFrequency());
			sim::DrainNotifications();
			return r;
		}
	}

	Report PlayShots(const Scenario& scenario, const World& world, bool feedback)
	{
		Report report;
		report.scenario = scenario.path.string();
		report.description = scenario.description;
		// The plug-in's own start-up messages, such as a perk it could not find.
		report.loadConsole = sim::ConsoleLines();
		for (std::size_t i = 0; i < scenario.shots.size(); ++i)
			report.shots.push_back(Play(scenario.shots[i], i + 1, world, feedback));
		return report;
	}
}
