// Condition lists as the game evaluates them: each item runs one condition function on the
// subject or the target and compares its value; items flagged OR join the next item, and the
// OR groups are AND-ed together.
#include <cmath>

#include "GameFunctions.h"
#include "State.h"
#include "World.h"

namespace sim
{
	namespace
	{
		using Item = RE::CONDITION_ITEM_DATA;

		bool HasKeyword(const RE::BGSKeywordForm& form, const void* keyword)
		{
			for (std::uint32_t i = 0; i < form.numKeywords; ++i)
				if (form.keywords[i] == keyword)
					return true;
			return false;
		}

		// Null passes through as null, so callers need one check for both "no reference" and "not
		// an actor".
		const RE::Actor* AsActor(const RE::TESObjectREFR* reference)
		{
			return reference ? reference->As<RE::Actor>() : nullptr;
		}

		// The function's value on `self`, with `other` the list's other reference. False: no value.
		bool Value(const Item& item, RE::TESObjectREFR* self, RE::TESObjectREFR* other, float& value)
		{
			const auto* actor = AsActor(self);
			switch (item.function) {
			case Condition::kGetActorValue:
				if (!actor)
					return false;
				// The parameter slot holds the actor value's number itself rather than a pointer
				// to it, hence the cast back through intptr_t.
				value = BaseActorValue(self, static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(item.params[0])));
				return true;
			case Condition::kGetLineOfSight:
				if (!other)
					return false;
				// A pair that is not in blockedSight counts as seen, so sight is clear by default.
				value = BootedState().blockedSight.contains({ self, other }) ? 0.0F : 1.0F;
				return true;
			case Condition::kGetDead:
				value = InfoOf(self).dead ? 1.0F : 0.0F;
				return true;
			case Condition::kGetIsRace:
				// A reference that is not an actor yields 0 here instead of "no value", so an item
				// asking for "not this race" can still hold on it.
				value = actor && actor->GetRace() == item.params[0] ? 1.0F : 0.0F;
				return true;
			case Condition::kGetIsID:
				value = self->GetBaseObject() == item.params[0] ? 1.0F : 0.0F;
				return true;
			case Condition::kHasKeyword: {
				// The keyword may sit on the actor's base or on that base's race. A missing base
				// or race just counts as not having it.
				const auto* npc = actor ? actor->GetActorBase() : nullptr;
				const bool has = npc && (HasKeyword(npc->keywordForm, item.params[0]) ||
											(npc->race && HasKeyword(npc->race->keywordForm, item.params[0])));
				value = has ? 1.0F : 0.0F;
				return true;
			}
			default:
				return false;
			}
		}

		bool Compare(Item::OpCode op, float value, float against)
		{
			switch (op) {
			case Item::OpCode::kEqualTo:
				return value == against;
			case Item::OpCode::kNotEqualTo:
				return value != against;
			case Item::OpCode::kGreaterThan:
				return value > against;
			case Item::OpCode::kGreaterThanOrEqualTo:
				return value >= against;
			case Item::OpCode::kLessThan:
				return value < against;
			case Item::OpCode::kLessThanOrEqualTo:
				return value <= against;
			}
			// Reached only for an op code outside the six above; such an item never holds.
			return false;
		}

		bool ItemHolds(const Item& item, RE::TESObjectREFR* subject, RE::TESObjectREFR* target)
		{
			if (item.flags & Item::kGlobal)
				return false;  // no globals in this game
			const bool onSubject = item.object == Item::RunOn::kSubject;
			RE::TESObjectREFR* self = onSubject ? subject : target;
			if (item.object == Item::RunOn::kReference)
				self = item.runOnRef ? Game::Get().Resolve(RE::ObjectRefHandle{ item.runOnRef }) : nullptr;
			// For an item run on a specific reference, the other side is the subject, because
			// onSubject is false.
			auto* other = onSubject ? target : subject;
			float value = 0.0F;
			// Without a reference or a value the item fails before the comparison, so even
			// kNotEqualTo does not hold.
			if (!self || !Value(item, self, other, value))
				return false;
			return Compare(item.GetOpCode(), value, item.comparisonValue.f);
		}
	}

	RE::TESCondition MakeConditions(const std::vector<ConditionSpec>& items)
	{
		RE::TESCondition list;
		// Points at the pointer to fill next, first the head and then each item's next, so items
		// keep the order of the specs and the first needs no special case.
		RE::TESConditionItem** link = &list.head;
		for (const auto& desc : items) {
			auto* item = BootedState().arena.New<RE::TESConditionItem>();
			item->data.function = desc.function;
			item->data.params[0] = desc.param1;
			item->data.params[1] = desc.param2;
			item->data.comparisonValue.f = desc.comparisonValue;
			item->data.flags = desc.flags;
			item->data.SetOpCode(desc.opCode);
			item->data.object = desc.runOn;
			if (desc.runOnRef) {
				// A given reference overrides the spec's runOn; the item stores its handle, which
				// ItemHolds resolves at each evaluation.
				item->data.object = RE::CONDITION_ITEM_DATA::RunOn::kReference;
				item->data.runOnRef = Game::Get().HandleOf(desc.runOnRef).native;
			}
			*link = item;
			link = &item->next;
		}
		return list;
	}

	std::size_t ConditionEvaluations()
	{
		return BootedState().conditionEvaluations.load();
	}

	namespace abi
	{
		bool GAME_ABI ConditionIsTrue(const RE::TESCondition* condition, RE::TESObjectREFR* subject,
			RE::TESObjectREFR* target)
		{
			// Counts calls, not items, and includes those with a null list.
			++BootedState().conditionEvaluations;
			if (!condition)
				return true;
			// For items A (OR), B, C this computes (A or B) and C. With A false, B true and C
			// false, B closes its group with all still true, then C closes its own with false, so
			// the result is false.
			bool all = true;
			bool group = false;
			bool open = false;
			for (const auto* item = condition->head; item; item = item->next) {
				// Once one item of a group holds, the rest of that group is not evaluated.
				group = group || ItemHolds(item->data, subject, target);
				open = true;
				if (item->data.flags & Item::kOr)
					continue;
				all = all && group;
				group = false;
				open = false;
			}
			// A last item flagged OR leaves its group open, so that group is counted here. An
			// empty list is true.
			return open ? all && group : all;
		}
	}
}
