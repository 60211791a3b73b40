// The world's forms and references, built from records, and the game functions that read them.
#include "sim/World.h"

#include <stdexcept>

#include "sim/Skeleton.h"

#include "GameFunctions.h"
#include "Internal.h"

namespace sim
{
	namespace
	{
		// A caster remembers the casting source it was asked for.
		struct SourcedCaster : RE::MagicCaster
		{
			std::uint32_t source{ 0 };
		};

		template <class T>
		T* NewForm(RE::FormType type, std::uint32_t formID, std::string_view editorID)
		{
			auto& s = S();
			auto* form = s.arena.New<T>();
			RegisterForm(s, form, type, formID, editorID);
			return form;
		}

		RE::BGSKeywordForm Keywords(const std::vector<RE::BGSKeyword*>& keywords)
		{
			RE::BGSKeywordForm form;
			form.numKeywords = static_cast<std::uint32_t>(keywords.size());
			form.keywords = S().arena.NewArray<RE::BGSKeyword*>(keywords.size());
			for (std::size_t i = 0; i < keywords.size(); ++i)
				form.keywords[i] = keywords[i];
			return form;
		}

		template <class T>
		void Append(RE::BSSimpleList<T>& list, T item)
		{
			if (!list.head.item && !list.head.next) {
				list.head.item = item;
				return;
			}
			auto* last = &list.head;
			while (last->next)
				last = last->next;
			last->next = S().arena.New<typename RE::BSSimpleList<T>::Node>();
			last->next->item = item;
		}

		const char* NameOf(const RE::TESForm* form)
		{
			if (!form)
				return "";
			switch (form->GetFormType()) {
			case RE::FormType::NPC:
				return static_cast<const RE::TESNPC*>(form)->name.GetFullName();
			case RE::FormType::Armor:
				return static_cast<const RE::TESObjectARMO*>(form)->name.GetFullName();
			case RE::FormType::Weapon:
				return static_cast<const RE::TESObjectWEAP*>(form)->name.GetFullName();
			case RE::FormType::Ammo:
				return static_cast<const RE::TESAmmo*>(form)->name.GetFullName();
			default:
				return "";
			}
		}

		void ApplySpec(RE::Actor* actor, const ActorSpec& desc)
		{
			auto& s = S();
			auto& info = InfoOf(actor);
			actor->baseObject = desc.base ? desc.base : MakeNpc(NpcSpec{});
			actor->position = desc.position;
			info.velocity = desc.velocity;
			info.dead = desc.dead;
			info.baseValues[static_cast<std::int32_t>(RE::ActorValue::kHealth)] = desc.health;
			info.health = desc.health;
			info.hasDisplayName = !desc.name.empty();
			info.displayName = desc.name;
			actor->actorState1 = (actor->actorState1 & ~0x1C0000U) | (static_cast<std::uint32_t>(desc.flyState) << 18);
			actor->charController = nullptr;
			if (desc.controller) {
				actor->charController = s.arena.New<RE::bhkCharacterController>();
				actor->charController->collisionBoundExtents = desc.halfExtents;
			}
			info.root3D = desc.skeleton ? BuildHumanoid(desc.position) : desc.root3D;
			actor->inventory = s.arena.New<RE::InventoryChanges>();
			actor->inventory->entryList = s.arena.New<RE::BSSimpleList<RE::InventoryEntryData*>>();
			for (const auto& item : desc.inventory)
				AddInventory(actor, item);
			actor->activeEffects = s.arena.New<RE::BSSimpleList<RE::ActiveEffect*>>();
			for (const auto& effect : desc.effects)
				AddActiveEffect(actor, effect);
		}
	}

	void RegisterForm(State& state, RE::TESForm* form, RE::FormType type, std::uint32_t formID,
		std::string_view editorID)
	{
		form->formType = type;
		form->formID = formID ? formID : state.nextFormID++;
		state.forms.push_back(form);
		InsertEditorID(state, form, editorID);
	}

	void RegisterReference(State& state, RE::TESObjectREFR* reference)
	{
		reference->refCount.value = 1;  // the world's own
		reference->selfHandle.native = state.nextHandle++;
		state.handles[reference->selfHandle.native] = reference;
		state.references[reference];
	}

	ReferenceInfo& InfoOf(const RE::TESObjectREFR* reference)
	{
		auto& s = S();
		const auto found = s.references.find(reference);
		if (found == s.references.end())
			throw std::invalid_argument("sim: not a reference of this game");
		return found->second;
	}

	RE::TESObjectREFR* LookupCounted(std::uint32_t handle) noexcept
	{
		auto* reference = Game::Get().Resolve(RE::ObjectRefHandle{ handle });
		if (reference)
			reference->IncRef();
		return reference;
	}

	void CreatePlayer(State& state)
	{
		auto* player = state.arena.New<RE::PlayerCharacter>();
		RegisterForm(state, player, RE::FormType::ActorCharacter, kPlayerFormID, {});
		RegisterReference(state, player);
		state.player = player;
		NpcSpec base;
		base.name = "Prisoner";
		ActorSpec desc;
		desc.base = MakeNpc(base);
		ApplySpec(player, desc);
		WriteGlobal(state, Global::kPlayer, player);
	}

	RE::BGSKeyword* MakeKeyword(const std::string& editorID, std::uint32_t formID)
	{
		auto* keyword = NewForm<RE::BGSKeyword>(RE::FormType::Keyword, formID, editorID);
		SetString(keyword->formEditorID, editorID);
		return keyword;
	}

	RE::TESRace* MakeRace(const RaceSpec& desc)
	{
		auto* race = NewForm<RE::TESRace>(RE::FormType::Race, desc.formID, desc.editorID);
		SetString(race->formEditorID, desc.editorID);
		SetString(race->name.fullName, desc.name);
		race->keywordForm = Keywords(desc.keywords);
		return race;
	}

	RE::TESNPC* MakeNpc(const NpcSpec& desc)
	{
		auto* npc = NewForm<RE::TESNPC>(RE::FormType::NPC, desc.formID, desc.editorID);
		SetString(npc->name.fullName, desc.name);
		npc->keywordForm = Keywords(desc.keywords);
		npc->race = desc.race;
		npc->actorBaseFlags = desc.female ? std::uint32_t{ RE::TESNPC::kFemale } : 0U;
		npc->faceNPC = desc.faceTemplate;
		return npc;
	}

	RE::TESObjectARMO* MakeArmor(const ItemSpec& desc)
	{
		auto* armor = NewForm<RE::TESObjectARMO>(RE::FormType::Armor, desc.formID, desc.editorID);
		SetString(armor->name.fullName, desc.name);
		armor->keywordForm = Keywords(desc.keywords);
		return armor;
	}

	RE::TESObjectWEAP* MakeWeapon(const WeaponSpec& desc)
	{
		auto* weapon = NewForm<RE::TESObjectWEAP>(RE::FormType::Weapon, desc.formID, desc.editorID);
		SetString(weapon->name.fullName, desc.name);
		weapon->keywordForm = Keywords(desc.keywords);
		weapon->attackDamage = desc.attackDamage;
		weapon->skill = desc.skill;
		return weapon;
	}

	RE::TESAmmo* MakeAmmo(const AmmoSpec& desc)
	{
		auto* ammo = NewForm<RE::TESAmmo>(RE::FormType::Ammo, desc.formID, desc.editorID);
		SetString(ammo->name.fullName, desc.name);
		ammo->keywordForm = Keywords(desc.keywords);
		ammo->flags = desc.bolt ? 0U : std::uint32_t{ RE::TESAmmo::kNonBolt };
		return ammo;
	}

	RE::EffectSetting* MakeMagicEffect(const MagicEffectSpec& desc)
	{
		auto* effect = NewForm<RE::EffectSetting>(RE::FormType::MagicEffect, desc.formID, desc.editorID);
		SetString(effect->name.fullName, desc.name);
		effect->keywordForm = Keywords(desc.keywords);
		effect->archetype = desc.archetype;
		effect->flags = desc.flags;
		return effect;
	}

	RE::MagicItem* MakeMagicItem(const MagicItemSpec& desc)
	{
		auto* item = NewForm<RE::MagicItem>(desc.type, desc.formID, desc.editorID);
		SetString(item->name.fullName, desc.name);
		auto& arena = S().arena;
		item->effects.data = arena.NewArray<RE::Effect*>(desc.effects.size());
		item->effects.capacity = item->effects.size = static_cast<std::uint32_t>(desc.effects.size());
		for (std::size_t i = 0; i < desc.effects.size(); ++i) {
			auto* effect = arena.New<RE::Effect>();
			effect->baseEffect = desc.effects[i].baseEffect;
			effect->magnitude = desc.effects[i].magnitude;
			effect->duration = desc.effects[i].duration;
			effect->area = desc.effects[i].area;
			item->effects.data[i] = effect;
		}
		return item;
	}

	RE::BGSPerk* MakePerk(const PerkSpec& desc)
	{
		auto* perk = NewForm<RE::BGSPerk>(RE::FormType::Perk, desc.formID, desc.editorID);
		SetString(perk->name.fullName, desc.name);
		perk->perkConditions = MakeConditions(desc.conditions);
		return perk;
	}

	RE::BGSImpactData* MakeImpact(const std::string& editorID, const std::string& model, std::uint32_t formID)
	{
		auto* impact = NewForm<RE::BGSImpactData>(RE::FormType::Impact, formID, editorID);
		SetString(impact->model, model);
		return impact;
	}

	RE::BGSSoundDescriptorForm* MakeSound(const std::string& editorID, std::uint32_t formID)
	{
		return NewForm<RE::BGSSoundDescriptorForm>(RE::FormType::SoundRecord, formID, editorID);
	}

	RE::TESForm* MakeForm(RE::FormType type, const std::string& editorID, std::uint32_t formID)
	{
		return NewForm<RE::TESForm>(type, formID, editorID);
	}

	RE::TESRace* MakeRace(const std::string& editorID, std::vector<RE::BGSKeyword*> keywords)
	{
		RaceSpec desc;
		desc.editorID = editorID;
		desc.keywords = std::move(keywords);
		return MakeRace(desc);
	}

	RE::TESNPC* MakeNpc(const std::string& editorID, RE::TESRace* race, bool female,
		std::vector<RE::BGSKeyword*> keywords)
	{
		NpcSpec desc;
		desc.editorID = editorID;
		desc.name = editorID;
		desc.race = race;
		desc.female = female;
		desc.keywords = std::move(keywords);
		return MakeNpc(desc);
	}

	RE::Actor* PlaceHumanoid(RE::TESNPC* base, RE::NiPoint3 position, float health)
	{
		ActorSpec desc;
		desc.base = base;
		desc.position = position;
		desc.health = health;
		desc.skeleton = true;
		return PlaceActor(desc);
	}

	RE::Actor* PlaceActor(const ActorSpec& desc)
	{
		auto& s = S();
		auto* actor = s.arena.New<RE::Actor>();
		RegisterForm(s, actor, RE::FormType::ActorCharacter, desc.formID, {});
		RegisterReference(s, actor);
		ApplySpec(actor, desc);
		return actor;
	}

	RE::PlayerCharacter* SetUpPlayer(const ActorSpec& desc)
	{
		auto* player = S().player;
		ApplySpec(player, desc);
		return player;
	}

	RE::PlayerCharacter* Player()
	{
		return S().player;
	}

	RE::TESObjectREFR* PlaceObject(RE::TESBoundObject* base, RE::NiPoint3 position)
	{
		auto& s = S();
		auto* object = s.arena.New<RE::TESObjectREFR>();
		RegisterForm(s, object, RE::FormType::Reference, 0, {});
		RegisterReference(s, object);
		object->baseObject = base;
		object->position = position;
		return object;
	}

	void AddInventory(RE::Actor* actor, const InventoryItem& item)
	{
		auto& arena = S().arena;
		auto* entry = arena.New<RE::InventoryEntryData>();
		entry->object = item.object;
		entry->countDelta = item.count;
		if (item.worn != Worn::kNo) {
			auto* marker = arena.New<RE::BSExtraData>();
			marker->type = item.worn == Worn::kWorn ? RE::ExtraDataType::kWorn : RE::ExtraDataType::kWornLeft;
			auto* extra = arena.New<RE::ExtraDataList>();
			extra->data = marker;
			entry->extraLists = arena.New<RE::BSSimpleList<RE::ExtraDataList*>>();
			Append(*entry->extraLists, extra);
		}
		Append(*actor->inventory->entryList, entry);
	}

	RE::ActiveEffect* AddActiveEffect(RE::Actor* actor, const ActiveEffectSpec& desc)
	{
		auto& arena = S().arena;
		auto* effect = arena.New<RE::ActiveEffect>();
		effect->caster = desc.caster ? desc.caster->GetHandle() : RE::ActorHandle{};
		effect->effect = arena.New<RE::Effect>();
		effect->effect->baseEffect = desc.baseEffect;
		effect->effect->magnitude = desc.magnitude;
		effect->elapsedSeconds = desc.elapsedSeconds;
		effect->magnitude = desc.magnitude;
		effect->duration = desc.duration;
		effect->flags = desc.inactive ? std::uint32_t{ RE::ActiveEffect::kInactive } : 0U;
		Append(*actor->activeEffects, effect);
		return effect;
	}

	void SetDead(RE::TESObjectREFR* reference, bool dead) { InfoOf(reference).dead = dead; }
	void SetVelocity(RE::TESObjectREFR* reference, RE::NiPoint3 velocity) { InfoOf(reference).velocity = velocity; }
	void Set3D(RE::TESObjectREFR* reference, RE::NiAVObject* root) { InfoOf(reference).root3D = root; }
	void SetBaseActorValue(RE::Actor* actor, RE::ActorValue value, float amount)
	{
		InfoOf(actor).baseValues[static_cast<std::int32_t>(value)] = amount;
	}
	float Health(const RE::Actor* actor) { return InfoOf(actor).health; }

	void SetValidTarget(RE::Actor* actor, RE::TESObjectREFR* other, bool valid)
	{
		auto& targets = S().invalidTargets;
		if (valid)
			targets.erase({ actor, other });
		else
			targets.insert({ actor, other });
	}

	void SetLineOfSight(RE::TESObjectREFR* subject, RE::TESObjectREFR* target, bool visible)
	{
		auto& blocked = S().blockedSight;
		if (visible)
			blocked.erase({ subject, target });
		else
			blocked.insert({ subject, target });
	}

	RE::ObjectRefHandle Game::HandleOf(const RE::TESObjectREFR* reference) const noexcept
	{
		return reference ? reference->selfHandle : RE::ObjectRefHandle{};
	}

	RE::TESObjectREFR* Game::Resolve(RE::ObjectRefHandle handle) const noexcept
	{
		const auto found = state().handles.find(handle.native);
		return found == state().handles.end() ? nullptr : found->second;
	}

	void Game::InvalidateHandle(RE::ObjectRefHandle handle) noexcept
	{
		state().handles.erase(handle.native);
	}

	std::uint32_t Game::RefCount(const RE::TESObjectREFR* reference) const noexcept
	{
		return reference ? reference->refCount.value.load() : 0;
	}

	namespace abi
	{
		RE::TESObjectREFR* GAME_ABI LookupReferenceByHandle(std::uint32_t handle)
		{
			return LookupCounted(handle);
		}

		bool GAME_ABI ReferenceIsDead(const RE::TESObjectREFR* reference, bool)
		{
			return reference && InfoOf(reference).dead;
		}

		RE::NiAVObject* GAME_ABI ReferenceGet3D(const RE::TESObjectREFR* reference)
		{
			return reference ? InfoOf(reference).root3D : nullptr;
		}

		void GAME_ABI ReferenceGetLinearVelocity(const RE::TESObjectREFR* reference, RE::NiPoint3* velocity)
		{
			if (!reference || !velocity)
				return;
			const auto type = reference->GetFormType();
			if (type == RE::FormType::ProjectileArrow || type == RE::FormType::ProjectileMissile)
				*velocity = static_cast<const RE::Projectile*>(reference)->linearVelocity;
			else
				*velocity = InfoOf(reference).velocity;
		}

		const char* GAME_ABI ReferenceGetDisplayFullName(RE::TESObjectREFR* reference)
		{
			if (!reference)
				return "";
			const auto& info = InfoOf(reference);
			return info.hasDisplayName ? info.displayName.c_str() : NameOf(reference->GetBaseObject());
		}

		bool GAME_ABI ActorIsValidTarget(const RE::Actor* actor, RE::TESObjectREFR* other)
		{
			return actor && other && !S().invalidTargets.contains({ actor, other });
		}

		float GAME_ABI ActorGetBaseActorValue(const RE::Actor* actor, std::int32_t actorValue)
		{
			if (!actor)
				return 0.0F;
			const auto& values = InfoOf(actor).baseValues;
			const auto found = values.find(actorValue);
			return found == values.end() ? 0.0F : found->second;
		}

		RE::MagicCaster* GAME_ABI ActorGetMagicCaster(RE::Actor* actor, std::uint32_t source)
		{
			if (!actor || source > static_cast<std::uint32_t>(RE::MagicSystem::CastingSource::kInstant))
				return nullptr;
			auto& caster = InfoOf(actor).casters[source];
			if (!caster) {
				auto* sourced = S().arena.New<SourcedCaster>();
				sourced->owner = actor;
				sourced->source = source;
				caster = sourced;
			}
			return caster;
		}

		void GAME_ABI MagicCasterCastSpellImmediate(RE::MagicCaster* caster, RE::MagicItem* spell, bool noHitEffectArt,
			RE::TESObjectREFR* target, float effectiveness, bool hostileEffectivenessOnly, float magnitudeOverride,
			RE::Actor* blameActor)
		{
			if (!caster)
				return;
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			s.casts.push_back(Cast{ caster->owner, static_cast<SourcedCaster*>(caster)->source, spell, noHitEffectArt,
				target, effectiveness, hostileEffectivenessOnly, magnitudeOverride, blameActor });
		}

		void GAME_ABI PlayerAddSkillExperience(RE::PlayerCharacter* player, std::int32_t skill, float experience)
		{
			if (!player)
				return;
			auto& s = S();
			std::lock_guard lock{ s.recordMutex };
			s.awards.push_back(ExperienceAward{ static_cast<RE::ActorValue>(skill), experience });
			s.experience[skill] += experience;
		}
	}
}
