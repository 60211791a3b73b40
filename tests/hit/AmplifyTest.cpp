// Enchantment amplification: which fresh effects grow, and whether magnitude or
// duration does.

#include <limits>
#include <ostream>

#include "Amplify.h"
#include "HitWorld.h"

namespace
{
	// Says who cast the effect, relative to the shooter handed to AmplifyActiveEffects. The last
	// two differ: kObject has a reference that is no actor, kNone has no reference at all.
	enum class Caster
	{
		kShooter,
		kOtherActor,
		kObject,  // a reference that is not an actor
		kNone,
	};

	struct AmplifyCase
	{
		const char* what;
		bool powerAffectsMagnitude;
		float magnitude;
		// Seconds the effect has run. Exactly 0 makes it fresh; the case with 0.01 is already left
		// alone.
		float elapsed;
		Caster caster;
		bool passShooter;  // false: AmplifyActiveEffects is given no shooter
		float multiplier;
		float expectedMagnitude;
		// Each effect starts with a duration of 10, so 10 here means the duration was not touched.
		float expectedDuration;
	};
	// GoogleTest finds this overload through the argument's type and prints the case's description
	// instead of its raw bytes.
	void PrintTo(const AmplifyCase& c, std::ostream* out) { *out << c.what; }

	class Amplify : public hit::World, public testing::WithParamInterface<AmplifyCase>
	{
	};

	TEST_P(Amplify, MultipliesFreshEffectsOfTheShooter)
	{
		const auto& c = GetParam();
		auto* shooter = PlaceNpc({ 0, -500, 0 }, "Archer");
		auto* other = PlaceNpc({ 0, 500, 0 }, "Mage");
		auto* target = PlaceNpc({ 0, 0, 0 });
		// A placed armour piece stands in for a trap: it is a valid reference, but looking for an
		// actor behind it finds none.
		auto* trap = sim::PlaceObject(RE::AsBoundObject(sim::MakeArmor({ .editorID = "Trap" })), { 0, 0, 0 });
		auto* base = sim::MakeMagicEffect({ .editorID = "Burn",
			.flags = c.powerAffectsMagnitude ? std::uint32_t{ RE::EffectSetting::kPowerAffectsMagnitude } : 0U });

		RE::TESObjectREFR* caster = nullptr;
		switch (c.caster) {
		case Caster::kShooter: caster = shooter->AsReference(); break;
		case Caster::kOtherActor: caster = other->AsReference(); break;
		case Caster::kObject: caster = trap; break;
		case Caster::kNone: break;
		}
		auto* effect = sim::AddActiveEffect(target,
			{ .baseEffect = base, .caster = caster, .elapsedSeconds = c.elapsed, .magnitude = c.magnitude, .duration = 10.0F });
		// Counted after the effect is attached, so the later comparison covers the amplification
		// alone.
		const auto refs = caster ? Game().RefCount(caster) : 0U;

		Tarsivel::AmplifyActiveEffects(target, c.passShooter ? shooter : nullptr, c.multiplier);

		// Both fields are checked in each case, since exactly one may grow and the other must keep
		// its value.
		EXPECT_FLOAT_EQ(effect->magnitude, c.expectedMagnitude) << c.what;
		EXPECT_FLOAT_EQ(effect->duration, c.expectedDuration) << c.what;
		if (caster) {
			EXPECT_EQ(Game().RefCount(caster), refs) << "the caster's reference is released";
		}
	}

	// The flag selects magnitude, 5 x 2 = 10, unless the magnitude is 0; then the duration grows,
	// 10 x 2 = 20. Without a shooter the caster is not compared, so even an effect with no caster
	// grows, 10 x 3 = 30. In the last two cases the product would overflow to infinity and is held
	// at the largest float.
	INSTANTIATE_TEST_SUITE_P(Effects, Amplify,
		testing::Values(
			AmplifyCase{ "multiplier 1 changes nothing", true, 5.0F, 0.0F, Caster::kShooter, true, 1.0F, 5.0F, 10.0F },
			AmplifyCase{ "power scales magnitude", true, 5.0F, 0.0F, Caster::kShooter, true, 2.0F, 10.0F, 10.0F },
			AmplifyCase{ "without the flag: duration", false, 5.0F, 0.0F, Caster::kShooter, true, 2.0F, 5.0F, 20.0F },
			AmplifyCase{ "flag but magnitude 0: duration", true, 0.0F, 0.0F, Caster::kShooter, true, 2.0F, 0.0F, 20.0F },
			AmplifyCase{ "already running", true, 5.0F, 0.01F, Caster::kShooter, true, 2.0F, 5.0F, 10.0F },
			AmplifyCase{ "another actor's", true, 5.0F, 0.0F, Caster::kOtherActor, true, 2.0F, 5.0F, 10.0F },
			AmplifyCase{ "cast by no actor", true, 5.0F, 0.0F, Caster::kObject, true, 2.0F, 5.0F, 10.0F },
			AmplifyCase{ "no caster", true, 5.0F, 0.0F, Caster::kNone, true, 2.0F, 5.0F, 10.0F },
			AmplifyCase{ "no shooter: any caster's", true, 5.0F, 0.0F, Caster::kOtherActor, false, 2.0F, 10.0F, 10.0F },
			AmplifyCase{ "no shooter: no caster either", false, 5.0F, 0.0F, Caster::kNone, false, 3.0F, 5.0F, 30.0F },
			AmplifyCase{ "a magnitude past a float is held", true, 5.0F, 0.0F, Caster::kShooter, true,
				std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 10.0F },
			AmplifyCase{ "a duration past a float is held", false, 5.0F, 0.0F, Caster::kShooter, true,
				std::numeric_limits<float>::max(), 5.0F, std::numeric_limits<float>::max() }));

	class AmplifyOrder : public hit::World
	{
	};

	TEST_F(AmplifyOrder, WalksEveryEffectInOrder)
	{
		auto* shooter = PlaceNpc({ 0, -500, 0 }, "Archer");
		auto* target = PlaceNpc({ 0, 0, 0 });
		auto* power = sim::MakeMagicEffect({ .editorID = "Shock", .flags = RE::EffectSetting::kPowerAffectsMagnitude });
		auto* plain = sim::MakeMagicEffect({ .editorID = "Slow" });
		auto* a = sim::AddActiveEffect(target, { .baseEffect = power, .caster = shooter, .magnitude = 4.0F });
		auto* b = sim::AddActiveEffect(target, { .baseEffect = plain, .caster = shooter, .duration = 6.0F });
		// One second has elapsed, so this effect is not fresh. It has the same base effect and
		// caster as the first, which leaves the elapsed time as the sole reason for it to stay at
		// 4.
		auto* c = sim::AddActiveEffect(target, { .baseEffect = power, .caster = shooter, .elapsedSeconds = 1.0F, .magnitude = 4.0F });

		Tarsivel::AmplifyActiveEffects(target, shooter, 2.0F);
		// No game time passes between the calls, so the first two effects are still fresh and the
		// multipliers compound: 4 x 2 x 1.5 = 12 for the magnitude and 6 x 2 x 1.5 = 18 for the
		// duration. Calling twice for one hit would therefore scale twice.
		Tarsivel::AmplifyActiveEffects(target, shooter, 1.5F);

		EXPECT_FLOAT_EQ(a->magnitude, 12.0F);
		EXPECT_FLOAT_EQ(b->duration, 18.0F);
		EXPECT_FLOAT_EQ(c->magnitude, 4.0F);
	}
}
