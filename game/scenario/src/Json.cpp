// The report as JSON, for scripts: one object per shot, keys in a fixed order.
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "scenario/Report.h"

namespace scenario
{
	namespace
	{
		using Json = nlohmann::ordered_json;

		// A float as its shortest text reads, not as the double it widens to (0.1, not 0.100000001).
		Json Real(float value) { return std::stod(fmt::format("{}", value)); }

		Json Vector(const Vec3& v) { return Json::array({ Real(v[0]), Real(v[1]), Real(v[2]) }); }

		// Null for "none", so that scripts test one thing.
		Json TextOrNull(const std::string& text) { return text.empty() ? Json() : Json(text); }

		// A shot's number, or null for none.
		Json ShotOrNull(std::size_t number) { return number ? Json(number) : Json(); }

		// The one shape for a pending entry, shared by the hit's "hitTook", "expired" and the
		// report's "leftPending".
		Json EntryJson(const PendingEntry& entry)
		{
			return { { "shot", ShotOrNull(entry.shot) }, { "multiplier", Real(entry.multiplier) } };
		}

		Json EntriesJson(const std::vector<PendingEntry>& entries)
		{
			// Starting from array() makes an empty list read [] rather than null.
			auto list = Json::array();
			for (const auto& entry : entries)
				list.push_back(EntryJson(entry));
			return list;
		}

		// What the impact handed over to the game's hit, and what the hit took and purged.
		void PendingJson(const ShotReport& r, Json& shot)
		{
			// Stays null unless one of the two states below applies. A queued multiplier carries
			// its place and the shots that took it or saw it expire, and one without a shooter
			// carries a reason instead.
			Json pending;
			if (r.pending == Pending::kQueued)
				pending = { { "queued", true }, { "multiplier", Real(r.pendingMultiplier) }, { "place", r.pendingPlace },
					{ "takenBy", ShotOrNull(r.takenBy) }, { "expiredAt", ShotOrNull(r.expiredAt) } };
			else if (r.pending == Pending::kNoShooter)
				pending = { { "queued", false }, { "multiplier", Real(r.pendingMultiplier) }, { "reason", "no shooter actor" } };
			shot["pending"] = pending;
			// The entry is read only when the hit took one; otherwise the key is still written, as
			// null.
			shot["hitTook"] = r.hitTook ? EntryJson(r.took) : Json();
			shot["expired"] = EntriesJson(r.expired);
			shot["strikeTime"] = Real(r.strikeTime);
			shot["hitTime"] = Real(r.hitTime);
		}

		// Why an effect was not cast, in a word for scripts; empty when it was.
		std::string EffectReason(EffectOutcome::Result result)
		{
			// The empty text for kCast becomes null through TextOrNull, so scripts see a reason
			// only for an effect that was not cast.
			switch (result) {
			case EffectOutcome::Result::kCast: return {};
			case EffectOutcome::Result::kRollFailed: return "roll";
			case EffectOutcome::Result::kNoForm: return "no form";
			case EffectOutcome::Result::kNotASpell: return "not a spell";
			case EffectOutcome::Result::kNoName: return "no editor ID";
			}
			// Reached only by a value outside the enumerators above.
			return {};
		}

		// ordered_json writes members in the order they are first assigned, so the order of these
		// statements is the order of the output. Moving a line moves its key.
		Json ShotJson(const ShotReport& r)
		{
			Json shot;
			shot["number"] = r.number;
			shot["name"] = r.name;
			shot["shooter"] = TextOrNull(r.shooter);
			// Written as it is, so an empty target would read "" where an empty shooter or weapon
			// reads null.
			shot["target"] = r.target;
			shot["weapon"] = TextOrNull(r.weapon);
			shot["ammo"] = TextOrNull(r.ammo);
			// Volley 0 means none and is written as null.
			shot["volley"] = r.volley ? Json(r.volley) : Json();
			shot["point"] = Vector(r.point);
			shot["hitPoint"] = Vector(r.hitPoint);
			shot["reportedNode"] = TextOrNull(r.reportedNode);
			shot["time"] = Real(r.time);
			shot["distance"] = Real(r.distance);
			shot["velocity"] = Vector(r.velocity);
			shot["handled"] = r.handled;
			shot["ignored"] = TextOrNull(r.ignored);
			shot["node"] = TextOrNull(r.node);
			shot["rules"] = r.rules;
			// ordered_json keeps an object's members in a vector, so adding a key to the shot may
			// move the earlier ones. This reference, like the others taken below, must be used up
			// before the next key is assigned.
			auto& multipliers = shot["ruleMultipliers"] = Json::array();
			// Added one at a time, unlike the rule names, because assigning the whole list would
			// widen each float to a double and skip the shortening in Real.
			for (const auto multiplier : r.ruleMultipliers)
				multipliers.push_back(Real(multiplier));
			shot["impactCleared"] = TextOrNull(r.impactCleared);
			PendingJson(r, shot);
			// The multiplier is the damage after over the damage before: 20 then 30 gives 1.5.
			// With 0 before there is no quotient to give, so it is null.
			shot["damage"] = { { "before", Real(r.damageBefore) }, { "after", Real(r.damageAfter) },
				{ "multiplier", r.damageBefore != 0.0F ? Real(r.damageAfter / r.damageBefore) : Json() } };
			shot["health"] = { { "before", Real(r.healthBefore) }, { "after", Real(r.healthAfter) } };
			shot["died"] = r.died;
			shot["bounced"] = r.bounced;
			shot["impactResult"] = ImpactResultName(r.impactResult);
			shot["impact"] = TextOrNull(r.impact);
			auto& effects = shot["effects"] = Json::array();
			// The roll and the scaled chance are written only when a roll was made, and are null
			// otherwise. An effect that failed its roll reads "cast" false with reason "roll".
			for (const auto& effect : r.effects)
				effects.push_back({ { "rule", effect.rule }, { "name", TextOrNull(effect.name) }, { "chance", effect.chance },
					{ "roll", effect.rolled ? Json(effect.roll) : Json() },
					{ "scaledChance", effect.rolled ? Json(effect.scaledChance) : Json() },
					{ "cast", effect.result == EffectOutcome::Result::kCast }, { "reason", TextOrNull(EffectReason(effect.result)) },
					{ "form", TextOrNull(effect.form) } });
			auto& casts = shot["casts"] = Json::array();
			for (const auto& cast : r.casts)
				casts.push_back({ { "spell", cast.spell }, { "name", cast.name }, { "caster", cast.caster },
					{ "target", cast.target } });
			auto& floating = shot["floatingTexts"] = Json::array();
			for (const auto& text : r.floating)
				floating.push_back({ { "text", text.text }, { "colour", text.colour }, { "size", text.size }, { "x", text.x },
					{ "y", text.y }, { "scale", text.scale }, { "playerWeight", text.playerWeight } });
			auto& hud = shot["notifications"] = Json::array();
			for (const auto& line : r.hud)
				hud.push_back({ { "text", line.text }, { "dropIfQueued", line.dropIfQueued } });
			shot["notificationsDropped"] = r.hudDropped;
			shot["console"] = r.console;
			shot["sounds"] = r.sounds;
			shot["silentSounds"] = r.silentSounds;
			auto& experience = shot["experience"] = Json::array();
			for (const auto& award : r.experience)
				experience.push_back({ { "skill", award.skill }, { "amount", Real(award.amount) } });
			auto& amplified = shot["amplified"] = Json::array();
			// Braces holding only pairs that start with a text become an object. The inner braces
			// hold two numbers, so magnitude and duration become arrays of the value before and
			// the value after.
			for (const auto& effect : r.amplified)
				amplified.push_back({ { "effect", effect.effect }, { "magnitude", { Real(effect.magnitudeBefore), Real(effect.magnitudeAfter) } },
					{ "duration", { Real(effect.durationBefore), Real(effect.durationAfter) } } });
			return shot;
		}
	}

	// The whole report is built in memory and then written in one go, indented by two spaces and
	// closed with a line break.
	void WriteJson(std::ostream& out, const Report& report)
	{
		Json json;
		json["scenario"] = report.scenario;
		json["description"] = report.description;
		json["ini"] = report.ini;
		json["seed"] = report.seed;
		json["loadConsole"] = report.loadConsole;
		// The reference is used up before "leftPending" is added, since a new key may move the
		// members.
		auto& shots = json["shots"] = Json::array();
		for (const auto& shot : report.shots)
			shots.push_back(ShotJson(shot));
		// The entries still pending at the end of the report, outside any shot; [] when there are
		// none.
		json["leftPending"] = EntriesJson(report.leftPending);
		// The game's texts are bytes from the INI, not always UTF-8: a bad sequence becomes
		// U+FFFD, so the output stays valid JSON.
		out << json.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
	}
}
