// Playing the shots: the scenario's steps in turn. Each arrow strikes through the game's own
// code (sim::Game::StrikeWith) and later has its hit processed (ProcessHit); waits move the
// game's clock. What the game's recorders and the plug-in's debug output gained during each
// step becomes the report of its arrow.
#include "scenario/Play.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "Flight.h"
#include "TraceWords.h"
#include "host/DebugOutput.h"
#include "sim/Feedback.h"
#include "sim/Game.h"
#include "sim/Skeleton.h"

namespace scenario
{
	// The order used when a scenario lists no steps: each arrow strikes, has its hit processed and
	// the notifications are drained before the next one flies. Two shots make seven steps, with
	// one wait between them; no shots make none.
	std::vector<Step> StepsOneByOne(std::size_t shots)
	{
		std::vector<Step> steps;
		for (std::size_t i = 0; i < shots; ++i) {
			// The wait goes between shots, so the first arrow strikes at time zero and no idle
			// time follows the last.
			if (i > 0)
				steps.push_back({ Step::Kind::kWait, 0, kSecondsBetweenShots });
			steps.push_back({ Step::Kind::kStrike, i, 0.0F });
			steps.push_back({ Step::Kind::kHit, i, 0.0F });
			steps.push_back({ Step::Kind::kShowHud, 0, 0.0F });
		}
		return steps;
	}

	namespace
	{
		using detail::FlightOf;
		using detail::InDouble;
		using detail::Point3;
		namespace words = Tarsivel::TraceWords;
		constexpr std::string_view kWidgetCall = "_root.widget.PopupText";

		RE::NiPoint3 Point(const Vec3& v) { return { v[0], v[1], v[2] }; }
		Vec3 FromPoint(const RE::NiPoint3& p) { return { p.x, p.y, p.z }; }

		// A snapshot of one effect before the strike. The pointer is kept, not owned, so that
		// Strike can read the same effect again afterwards and compare.
		struct EffectState
		{
			const RE::ActiveEffect* effect;
			float magnitude;
			float duration;
		};

		std::vector<EffectState> Effects(const RE::Actor* actor)
		{
			std::vector<EffectState> states;
			// An actor without an effect list gives an empty snapshot, so Strike then has nothing
			// to compare.
			if (auto* list = actor->GetActiveEffectList())
				list->ForEach([&](const RE::ActiveEffect* effect) {
					states.push_back({ effect, effect->magnitude, effect->duration });
				});
			return states;
		}

		template <class K>
		std::string NameIn(const std::map<K, std::string>& names, K key)
		{
			// An unknown key gives an empty name instead of an error. Callers state the key type
			// themselves, so that the pointer they pass is converted to the map's own.
			const auto found = names.find(key);
			return found == names.end() ? std::string{} : found->second;
		}

		// The widget's eight arguments: texts, sizes, colours, x, y, scale, player weight, true.
		void DecodeWidgetCall(const sim::Invocation& call, std::vector<FloatingText>& out)
		{
			// Other calls into the interface are passed over. Seven arguments are enough, because
			// the eighth is not read.
			if (call.path != kWidgetCall || call.args.size() < 7)
				return;
			const auto& texts = call.args[0].items;
			const auto& sizes = call.args[1].items;
			const auto& colours = call.args[2].items;
			// The texts decide how many entries come out, and all of them share the call's
			// position, scale and weight. Where the size or colour list is shorter, the missing
			// value becomes 0: three texts with two sizes leave the third at size 0.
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

		// What a shot leaves to defaults (Flight.h), as the game's floats; the reader refused the
		// shots whose figures a float cannot hold.
		void Fly(const Shot& shot, const RE::Actor* shooter, const Vec3& point, ShotReport& r)
		{
			// Without a shooter there is no starting place to give, and FlightOf receives an empty
			// one.
			std::optional<Point3> from;
			if (shooter)
				from = InDouble(FromPoint(shooter->GetPosition()));
			const auto flight = FlightOf(shot, from, InDouble(point));
			for (std::size_t i = 0; i < 3; ++i)
				r.velocity[i] = static_cast<float>(flight.velocity[i]);
			r.distance = static_cast<float>(flight.distance);
			r.time = static_cast<float>(flight.time);
		}

		// Appends what the game recorded since `mark` to the arrow's report.
		void Collect(const sim::RecordMark& mark, const World& world, ShotReport& r)
		{
			// The report is appended to and not replaced, since Strike and Hit both collect into
			// the same one. Each passes a mark taken at its own start, so the two steps' records
			// do not overlap.
			auto records = sim::RecordsSince(mark);
			for (const auto& cast : records.casts)
				r.casts.push_back(CastRecord{ NameIn<const RE::TESForm*>(world.editorIDs, RE::AsForm(cast.spell)),
					cast.spell ? cast.spell->GetFullName() : "", NameIn<const RE::TESObjectREFR*>(world.ids, RE::AsReference(cast.caster)),
					NameIn<const RE::TESObjectREFR*>(world.ids, cast.target) });
			for (const auto& call : records.invocations)
				DecodeWidgetCall(call, r.floating);
			for (auto& note : records.notifications)
				r.hud.push_back(HudLine{ std::move(note.text), note.dropIfQueued });
			r.hudDropped += records.dropped;
			// Moves the strings out of `records`, which is this function's own and is not used
			// again for those lists.
			const auto append = [](std::vector<std::string>& to, std::vector<std::string>& from) {
				to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
			};
			append(r.console, records.console);
			append(r.sounds, records.sounds);
			append(r.silentSounds, records.unplayable);
			for (const auto& award : records.awards)
				r.experience.push_back(Award{ SkillName(award.skill), award.amount });
		}

		// "x2.5" -> 2.5; the plug-in writes the shortest text that reads back as its float.
		bool ReadMultiplier(std::string_view text, float& out)
		{
			if (!text.starts_with(words::kMultiplier))
				return false;
			text.remove_prefix(1);
			// The number must fill the rest of the text: "x2.5" is accepted, "x2.5 more" is not.
			// Where no number can be read, `out` keeps the value the caller gave it, which is why
			// callers start from 1.
			const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
			return error == std::errc{} && end == text.data() + text.size();
		}

		// Takes the first word off `text`.
		std::string_view Word(std::string_view& text)
		{
			// "0 queued x2" returns "0" and leaves "queued x2". The last word leaves an empty
			// text, and an empty text returns an empty word, so callers can go on reading without
			// checking the length.
			const auto space = text.find(' ');
			const auto word = text.substr(0, space);
			text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
			return word;
		}

		// Takes `words` and the blank after them off `text`, when it starts with them.
		bool Skip(std::string_view& text, std::string_view words)
		{
			// The words must end at a blank or at the end of the text, so that a longer word which
			// merely begins the same is not taken for them. On a mismatch `text` is left as it
			// was, and the next form can be tried.
			if (!text.starts_with(words) || (text.size() > words.size() && text[words.size()] != ' '))
				return false;
			// When nothing follows the words there is no blank to take, and the smaller length
			// keeps the cut within the text.
			text.remove_prefix(std::min(text.size(), words.size() + 1));
			return true;
		}

		// The plug-in's queue as its debugger lines tell it: each entry by the shot that queued it.
		class QueueMirror
		{
		public:
			// "<place> queued|consumed|expired [x<multiplier>]", after "pending".
			void Read(std::string_view text, std::size_t shot, ShotReport& r)
			{
				std::size_t place = 0;
				const auto number = Word(text);
				// A line without a readable place changes nothing, neither in the mirror nor in
				// the report.
				if (std::from_chars(number.data(), number.data() + number.size(), place).ec != std::errc{})
					return;
				const auto what = Word(text);
				float multiplier = 1.0F;
				// Lines may leave the multiplier out; it is then 1, and `hasMultiplier` keeps that
				// default from replacing a remembered value below.
				const bool hasMultiplier = ReadMultiplier(text, multiplier);
				if (what == words::kQueued) {
					// A place past the end becomes the end, which happens when the plug-in's queue
					// holds entries this mirror has not seen. With an empty mirror, place 3
					// becomes 0. The entries behind the place move back by one, as places are
					// positions at that moment.
					place = std::min(place, _entries.size());
					_entries.insert(_entries.begin() + static_cast<std::ptrdiff_t>(place), PendingEntry{ shot, multiplier });
					r.pending = Pending::kQueued;
					r.pendingMultiplier = multiplier;
					r.pendingPlace = place;
				} else if (what == words::kConsumed) {
					r.hitTook = true;
					// The entry tells which shot queued it. The multiplier named in the line
					// itself, when there is one, wins over the remembered one.
					r.took = Take(place);
					if (hasMultiplier)
						r.took.multiplier = multiplier;
				} else if (what == words::kExpired) {
					// Several entries can expire in one step. Each removal shifts the places
					// behind it, so these lines have to be read in the order they were written.
					r.expired.push_back(Take(place));
				}
			}

			[[nodiscard]] const std::vector<PendingEntry>& Entries() const noexcept { return _entries; }

		private:
			// An entry the mirror never saw queued is named by no shot.
			PendingEntry Take(std::size_t place)
			{
				if (place >= _entries.size())
					return {};
				// Copied before the erase, which would otherwise leave nothing to return.
				const auto entry = _entries[place];
				_entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(place));
				return entry;
			}

			// Place 0 is the front. The list lives as long as the Timeline, because an entry
			// queued by one arrow may be consumed or expire in a later arrow's step.
			std::vector<PendingEntry> _entries;
		};

		void ReadDebugOutput(QueueMirror& queue, ShotReport& r)
		{
			// Turns the plug-in's lines into report fields, one form at a time. Lines without the
			// plug-in's prefix are passed over, and so are those of no known form.
			for (const auto& line : host::TakeDebugOutput()) {
				std::string_view text{ line };
				if (!text.starts_with(words::kPrefix))
					continue;
				text.remove_prefix(words::kPrefix.size());
				if (Skip(text, words::kNode)) {
					// This line alone marks the arrow as handled. Strike looks for a reason why it
					// was ignored when the line is absent.
					r.handled = true;
					r.node = text;
				} else if (Skip(text, words::kRule)) {
					// "x<multiplier> <section>"
					const auto multiplier = Word(text);
					float value = 1.0F;
					// "x1.5 Head" gives the rule "Head" with 1.5. When the first word is no
					// multiplier, that word is taken as the rule and the value stays 1. Both lists
					// grow together, so that an index means the same rule in each.
					r.rules.emplace_back(ReadMultiplier(multiplier, value) ? text : multiplier);
					r.ruleMultipliers.push_back(value);
				} else if (Skip(text, words::kEffectRoll)) {
					// "<draw> chance <chance> <name>"
					EffectRoll roll;
					// A roll belongs to the rule read last, so this depends on the rule's line
					// coming before its rolls. A roll before any rule is given index 0.
					roll.rule = r.rules.empty() ? 0 : r.rules.size() - 1;
					const auto draw = Word(text);
					(void)std::from_chars(draw.data(), draw.data() + draw.size(), roll.roll);
					// Without the word for the chance the line is incomplete, and the roll is
					// dropped before it reaches the report.
					if (!Skip(text, words::kChance))
						continue;
					const auto chance = Word(text);
					(void)std::from_chars(chance.data(), chance.data() + chance.size(), roll.chance);
					// What is left is the name, blanks included.
					roll.name = text;
					r.rolls.push_back(std::move(roll));
				} else if (Skip(text, words::kImpactCleared)) {
					r.impactCleared = text;
				} else if (Skip(text, words::kNotQueued)) {
					r.pending = Pending::kNoShooter;
					(void)ReadMultiplier(text, r.pendingMultiplier);
				} else if (Skip(text, words::kPending)) {
					// Entries are filed under the shot's number, which starts at 1. Strike sets
					// it, so a shot's strike has to be played before its hit.
					queue.Read(text, r.number, r);
				}
			}
		}

		// The entry tests of the impact handler that a scenario can fail, in their order.
		std::string WhyIgnored(const Shot& shot, const RE::Actor* target, const World& world)
		{
			// The first test that fails gives the reason, so a dead target without 3D is reported
			// as dead. The last text is what remains when none of these tests explains it.
			if (shot.target.empty() || !target)
				return "no target";
			if (sim::IsDead(target))
				return "the target is dead";
			if (!shot.validTarget)
				return "the shooter does not count the target as a valid target";
			if (!world.bodies.contains(shot.target))
				return "the target has no 3D";
			// A reported node is taken as it is, unless IgnoreHitboxCheck makes the plug-in search.
			return "no eligible node within 1000 units of the point";
		}

		// The scenario's steps, played in the game; one report per arrow.
		class Timeline
		{
		public:
			// The reports and strikes get their full size here, so a step can address any shot by
			// index and references into them stay valid throughout. `_game` is declared before
			// `_start`, which reads the clock through it.
			Timeline(const Scenario& scenario, const World& world, bool feedback)
				: _scenario(scenario), _world(world), _feedback(feedback), _game(sim::Game::Get()),
				  _start(_game.Clock()), _reports(scenario.shots.size()), _strikes(scenario.shots.size())
			{
			}

			void Play(const Step& step)
			{
				switch (step.kind) {
				case Step::Kind::kStrike:
					Strike(step.shot);
					break;
				case Step::Kind::kHit:
					Hit(step.shot);
					break;
				case Step::Kind::kWait:
					// Seconds become whole clock ticks, rounded to the nearest: 0.25 s at 1000
					// ticks per second is 250. The product is formed in double, since a float
					// cannot hold large tick counts exactly.
					_game.AdvanceClock(static_cast<std::int64_t>(
						std::llround(static_cast<double>(step.seconds) * static_cast<double>(_game.ClockFrequency()))));
					break;
				case Step::Kind::kShowHud:
					sim::DrainNotifications();
					break;
				}
			}

			// Gives the reports away, so it belongs after the last step; a step played later would
			// find none to write to.
			std::vector<ShotReport> TakeReports() { return std::move(_reports); }
			[[nodiscard]] const std::vector<PendingEntry>& LeftPending() const noexcept { return _queue.Entries(); }

		private:
			float Now() const
			{
				// Subtracts as integers first, so that a large clock value costs no precision. The
				// result is in seconds since the Timeline was made.
				return static_cast<float>(static_cast<double>(_game.Clock() - _start) / static_cast<double>(_game.ClockFrequency()));
			}

			void Strike(std::size_t index)
			{
				const auto& shot = _scenario.shots[index];
				auto& r = _reports[index];
				r.number = index + 1;
				r.name = shot.name;
				r.shooter = shot.shooter;
				r.target = shot.target;
				r.weapon = shot.weapon;
				r.ammo = shot.ammo;
				r.volley = shot.volley;

				auto* target = _world.actors.at(shot.target);
				// An empty name means no shooter. A name the world does not know makes at() throw,
				// here and for the target, weapon, ammo and impact.
				auto* shooter = shot.shooter.empty() ? nullptr : _world.actors.at(shot.shooter);
				RE::NiAVObject* node = nullptr;
				if (!shot.node.empty())
					if (const auto body = _world.bodies.find(shot.target); body != _world.bodies.end())
						node = sim::FindNode(body->second, shot.node);
				// The scenario's own point comes first, then the centre of the named node, then
				// the target's position. A node name that is not found therefore still gives the
				// arrow a place to strike.
				r.point = shot.point ? *shot.point : node ? FromPoint(node->world.translate) : FromPoint(target->GetPosition());
				r.hitPoint = shot.hitPoint ? *shot.hitPoint : r.point;
				// The node is reported when the shot asks for it and the object found really is a
				// node; otherwise the arrow carries none and the report does not name it.
				auto* reported = shot.reported && node ? node->AsNode() : nullptr;
				if (reported)
					r.reportedNode = shot.node;
				// Needs r.point from above, and fills the time, distance and velocity that the
				// arrow is given below.
				Fly(shot, shooter, r.point, r);

				auto arrow = sim::Shot::At(shooter, target, Point(r.point), reported);
				arrow.weapon = shot.weapon.empty() ? nullptr : _world.weapons.at(shot.weapon);
				arrow.ammo = shot.ammo.empty() ? nullptr : _world.ammo.at(shot.ammo);
				arrow.livingTime = r.time;
				arrow.distanceMoved = r.distance;
				arrow.velocity = Point(r.velocity);
				arrow.impactResult = shot.impactResult;
				// The result is kept in two places, the arrow and its first impact, and both have
				// to agree with the shot.
				arrow.impacts.front().result = shot.impactResult;
				arrow.damage = shot.damage;
				// The flag tells whether the scenario gave a hit point. The position is filled in
				// either way, with the strike's point as the fallback.
				arrow.hitPositionSet = shot.hitPoint.has_value();
				arrow.hitPosition = Point(r.hitPoint);
				arrow.gameImpact = shot.gameImpact.empty() ? nullptr : _world.impacts.at(shot.gameImpact);

				// The shot's view of the world holds for its impact, where the plug-in asks.
				auto* player = sim::Player();
				if (shooter && !shot.validTarget)
					sim::SetValidTarget(shooter, target, false);
				if (!shot.lineOfSight)
					sim::SetLineOfSight(player, target, false);

				// The mark and the effects are taken right before the strike, so what differs
				// afterwards belongs to this arrow. Without feedback the mark is an empty one that
				// nothing reads.
				const auto mark = _feedback ? sim::MarkRecords() : sim::RecordMark{};
				const auto effectsBefore = Effects(target);
				(void)host::TakeDebugOutput();  // only this step's lines
				r.strikeTime = Now();

				// Kept under the shot's index, because the hit is a step of its own and other
				// arrows may strike in between.
				_strikes[index] = _game.StrikeWith(arrow);

				// Has to come before the next two: MarkEnds needs the consumed and expired
				// entries, and the reason for an ignored arrow depends on `handled`.
				ReadDebugOutput(_queue, r);
				MarkEnds(r);
				if (!r.handled)
					r.ignored = WhyIgnored(shot, target, _world);
				if (_feedback)
					Collect(mark, _world, r);
				// Looks at the effects that were present before the strike and reports those whose
				// magnitude or duration changed. Effects the strike added are not in this list.
				for (const auto& before : effectsBefore) {
					const auto* effect = before.effect;
					if (effect->magnitude != before.magnitude || effect->duration != before.duration)
						r.amplified.push_back(Amplified{ NameIn<const RE::TESForm*>(_world.editorIDs, RE::AsForm(effect->GetBaseObject())),
							before.magnitude, effect->magnitude, before.duration, effect->duration });
				}

				// Puts back what was switched off above, so that later arrows of the same shooter
				// start from the usual view.
				if (shooter && !shot.validTarget)
					sim::SetValidTarget(shooter, target, true);
				if (!shot.lineOfSight)
					sim::SetLineOfSight(player, target, true);
			}

			void Hit(std::size_t index)
			{
				const auto& shot = _scenario.shots[index];
				auto& r = _reports[index];
				const auto* target = _world.actors.at(shot.target);

				const auto mark = _feedback ? sim::MarkRecords() : sim::RecordMark{};
				// Health and life are read before the hit, as the report needs both sides of it.
				r.healthBefore = sim::Health(target);
				const bool alive = !sim::IsDead(target);
				(void)host::TakeDebugOutput();
				r.hitTime = Now();

				const auto result = _game.ProcessHit(_strikes[index]);
				// Comes after the hit is processed, which still needs the strike.
				_game.Forget(_strikes[index]);

				ReadDebugOutput(_queue, r);
				MarkEnds(r);
				r.damageBefore = shot.damage;
				// A hit the game did not process counts as no damage, whatever the result holds.
				r.damageAfter = result.hitProcessed ? result.damageApplied : 0.0F;
				r.healthAfter = sim::Health(target);
				r.died = alive && sim::IsDead(target);
				// Healing follows the readings of health and death; done earlier, it would hide
				// both from the report. The next arrow then meets a healed target.
				if (_scenario.heal)
					sim::Heal(_world.actors.at(shot.target));
				r.impactResult = result.projectileImpactResult;
				// An arrow counts as bounced when it was set to stick and ended as a bounce. One
				// that the scenario already made bounce does not.
				r.bounced = shot.impactResult == RE::ImpactResult::kStick && r.impactResult == RE::ImpactResult::kBounce;
				r.impact = result.impactUsed ? NameIn<const RE::TESForm*>(_world.editorIDs, RE::AsForm(result.impactUsed)) : "";
				if (_feedback)
					Collect(mark, _world, r);
			}

			// The report of the shot that queued `entry`; null for one queued before the first shot.
			ShotReport* Owner(const PendingEntry& entry)
			{
				// Shot numbers start at 1 and the reports at 0: with three shots, number 3 is
				// _reports[2], while 0 and 4 have no owner.
				return entry.shot == 0 || entry.shot > _reports.size() ? nullptr : &_reports[entry.shot - 1];
			}

			// Tells each entry's own shot what the step of `r` did with it.
			void MarkEnds(const ShotReport& r)
			{
				// Writes into other shots' reports as well: if arrow 3 uses up what arrow 1
				// queued, arrow 1's report gets takenBy 3. It runs after the strike and again
				// after the hit; repeating an expiry writes the same number.
				if (r.hitTook)
					if (auto* owner = Owner(r.took))
						owner->takenBy = r.number;
				for (const auto& entry : r.expired)
					if (auto* owner = Owner(entry))
						owner->expiredAt = r.number;
			}

			// Both are references, so the scenario and the world must outlive the Timeline.
			const Scenario& _scenario;
			const World& _world;
			const bool _feedback;
			sim::Game& _game;
			const std::int64_t _start;
			std::vector<ShotReport> _reports;
			std::vector<sim::Strike> _strikes;
			QueueMirror _queue;
		};
	}

	Report PlayShots(const Scenario& scenario, const World& world, bool feedback)
	{
		Report report;
		report.scenario = scenario.path.string();
		report.description = scenario.description;
		// The plug-in's own start-up messages, such as a perk it could not find.
		report.loadConsole = sim::ConsoleLines();
		Timeline timeline{ scenario, world, feedback };
		// A scenario's own steps replace the default order entirely; the two are not mixed.
		const auto steps = scenario.steps.empty() ? StepsOneByOne(scenario.shots.size()) : scenario.steps;
		for (const auto& step : steps)
			timeline.Play(step);
		// Read after the last step, so it holds the entries that no arrow consumed and no line
		// reported as expired.
		report.leftPending = timeline.LeftPending();
		report.timed = scenario.timed;
		report.shots = timeline.TakeReports();
		return report;
	}
}
