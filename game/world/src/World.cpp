// The world's forms and references, built from records, and the game functions that read them.
#include "sim/World.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "sim/Skeleton.h"

#include "GameFunctions.h"
#include "EditorIDs.h"
#include "Strings.h"
#include "World.h"

namespace sim
{
	namespace
	{
		// A caster remembers its owner and the casting source it was asked for.
		struct SourcedCaster
		{
			// Has to stay the first member: CasterOf hands out its address, and CastSpellImmediate
			// casts that address straight back to a SourcedCaster.
			RE::MagicCaster caster;               // 00: the game's part, with its table
			RE::TESObjectREFR* owner{ nullptr };  // 08
			std::uint32_t source{ 0 };            // 10
		};

		// The game allocates an actor larger than the members read here, which end before 0x100.
		constexpr std::size_t kActorSize = 0x300;

		// A game record of `size` bytes (at least the declared part), zeroed and placed in the arena.
		template <class T>
		T* NewRecord(State& state, std::size_t size)
		{
			// The larger of the two sizes is taken, so a caller may pass a size below sizeof(T).
			// The construction below covers sizeof(T) bytes; the rest of the block stays as the
			// arena returned it.
			void* bytes = state.arena.Allocate(size > sizeof(T) ? size : sizeof(T), 16);
			return ::new (bytes) T{};
		}

		// Writes the table an extra data list begins with from 1.6.629 on.
		void InitExtraList(const State& state, RE::ExtraDataList& list) noexcept
		{
			// The table the list gained at 1.6.629 sits before its members.
			if (state.layout == RE::Layout::kPost629)
				std::memcpy(list.storage, &state.tables.extraDataList, sizeof(void*));
		}

		// Allocates and registers in one step, so the form has its type and ID before a maker
		// fills in the other fields. T has to offer AsForm().
		template <class T>
		T* NewForm(RE::FormType type, std::uint32_t formID, std::string_view editorID)
		{
			auto& s = BootedState();
			auto* form = s.arena.New<T>();
			RegisterForm(s, form->AsForm(), type, formID, editorID);
			return form;
		}

		// Keeps the name beside the form, keyed by its address, for the kinds whose record is not
		// given a name here (armor and ammo). NameOf reads it back from the same map.
		void SetName(const RE::TESForm* form, std::string_view name) { BootedState().otherNames[form] = name; }

		// Copies the pointers into an arena array, so the caller's vector may go away afterwards.
		// The keywords themselves are shared, not copied.
		RE::BGSKeywordForm Keywords(const std::vector<RE::BGSKeyword*>& keywords)
		{
			RE::BGSKeywordForm form;
			form.numKeywords = static_cast<std::uint32_t>(keywords.size());
			form.keywords = BootedState().arena.NewArray<RE::BGSKeyword*>(keywords.size());
			for (std::size_t i = 0; i < keywords.size(); ++i)
				form.keywords[i] = keywords[i];
			return form;
		}

		template <class T>
		void Append(RE::BSSimpleList<T>& list, T item)
		{
			// The first node is embedded in the list, so an empty list is a head with neither item
			// nor next. The first item fills the head and the second gets the first allocated
			// node. A null item appended to an empty list leaves it looking empty.
			if (!list.head.item && !list.head.next) {
				list.head.item = item;
				return;
			}
			auto* last = &list.head;
			while (last->next)
				last = last->next;
			last->next = BootedState().arena.New<typename RE::BSSimpleList<T>::Node>();
			last->next->item = item;
		}

		// NPCs and weapons carry their name in the record, while other kinds are looked up in
		// otherNames. A null form or one without an entry there gives an empty string. The result
		// is borrowed from the record or the map, so it must not be kept past a change of the
		// name.
		const char* NameOf(const RE::TESForm* form)
		{
			if (!form)
				return "";
			if (const auto* npc = form->As<RE::TESNPC>())
				return npc->name.GetFullName();
			if (const auto* weapon = form->As<RE::TESObjectWEAP>())
				return weapon->name.GetFullName();
			const auto& names = BootedState().otherNames;
			const auto found = names.find(form);
			return found == names.end() ? "" : found->second.c_str();
		}

		// Extra data of one type, linked at the front of `list` with its presence bit set.
		void AddExtra(RE::ExtraDataList& list, RE::BSExtraData* extra, RE::ExtraDataType type)
		{
			auto& s = BootedState();
			// Both accessors return references to the list's own pointers, at the place the booted
			// layout puts them, so the assignments below change the list itself.
			auto*& presence = list.presence(s.layout);
			if (!presence)
				presence = s.arena.New<RE::ExtraDataList::PresenceBitfield>();
			const auto value = static_cast<std::uint32_t>(type);
			// One bit per type, eight to a byte: type 22 sets bit 6 of byte 2. The bit and the
			// linked node have to agree, since a reader may test the bit before it walks the list.
			presence->bits[value >> 3] = static_cast<std::uint8_t>(presence->bits[value >> 3] | (1U << (value % 8)));
			auto*& first = list.data(s.layout);
			extra->next = first;
			first = extra;
		}

		RE::ExtraDataList* NewExtraDataList()
		{
			auto& s = BootedState();
			// The post629 size is used under both layouts; the layout decides merely whether the
			// table is written and where the members are found.
			auto* list = NewRecord<RE::ExtraDataList>(s, static_cast<std::size_t>(RE::ExtraDataList::kSize.post629));
			InitExtraList(s, *list);
			return list;
		}

		// The game's own walk of a reference's extra data (the kit's reads take the list's lock).
		RE::InventoryChanges* InventoryOf(const State& s, const RE::TESObjectREFR* reference)
		{
			// The cast below holds because an ExtraContainerChanges begins with its BSExtraData,
			// the part that CreateInventory links into the list.
			for (auto* item = reference->extraList.data(s.layout); item; item = item->next)
				if (item->GetType() == RE::ExtraDataType::kContainerChanges)
					return reinterpret_cast<RE::ExtraContainerChanges*>(item)->changes;
			return nullptr;
		}

		// Call it just for a reference on which InventoryOf found nothing. A second record would
		// be linked in front of the first and hide its entries from that walk.
		RE::InventoryChanges* CreateInventory(RE::TESObjectREFR* reference)
		{
			auto& s = BootedState();
			auto* extra = s.arena.New<RE::ExtraContainerChanges>();
			// Set before the record is linked, because the type slot of this table is what
			// identifies it to anyone walking the list.
			extra->extra.vtable = s.tables.containerChanges;
			extra->changes = s.arena.New<RE::InventoryChanges>();
			extra->changes->owner = reference;
			extra->changes->entryList = s.arena.New<RE::BSSimpleList<RE::InventoryEntryData*>>();
			AddExtra(reference->extraList, &extra->extra, RE::ExtraDataType::kContainerChanges);
			return extra->changes;
		}

		// Runs once for a placed actor but again for the player on each SetUpPlayer, so it has to
		// replace what an earlier spec left. Base values other than health, and casters already
		// made, are not reset here.
		void ApplySpec(RE::Actor* actor, const ActorSpec& desc)
		{
			auto& s = BootedState();
			auto* reference = actor->AsReference();
			auto& info = InfoOf(reference);
			// Without a base the actor gets a fresh NPC of its own from a default spec, so the
			// base object is not null and no two such actors share one.
			reference->baseObject = desc.base ? &desc.base->boundObject : &MakeNpc(NpcSpec{})->boundObject;
			reference->location = desc.position;
			info.velocity = desc.velocity;
			info.dead = desc.dead;
			info.baseValues[static_cast<std::int32_t>(RE::ActorValue::kHealth)] = desc.health;
			info.health = desc.health;
			// An empty name means no display name at all, which makes ReferenceGetDisplayFullName
			// fall back to the name of the base object.
			info.hasDisplayName = !desc.name.empty();
			info.displayName = desc.name;
			auto& state1 = actor->actorState1(s.layout);
			// Clears the fly state bits before setting the new ones and leaves the rest of the
			// word alone. Without the clearing, an earlier state's bits would mix with the new
			// value.
			state1 = (state1 & ~RE::Actor::kFlyStateMask) |
			         (static_cast<std::uint32_t>(desc.flyState) << RE::Actor::kFlyStateShift);
			// Cleared first, so a spec without a controller also removes the process that an
			// earlier spec gave the same actor.
			actor->currentProcess(s.layout) = nullptr;
			if (desc.controller) {
				auto* process = s.arena.New<RE::AIProcess>();
				process->middleHigh = s.arena.New<RE::MiddleHighProcessData>();
				process->middleHigh->charController = s.arena.New<RE::bhkCharacterController>();
				process->middleHigh->charController->collisionBound.extents = desc.halfExtents;
				actor->currentProcess(s.layout) = process;
			}
			// A requested skeleton wins over root3D, which is then ignored. Without a skeleton,
			// root3D is taken as given, null included.
			info.root3D = desc.skeleton ? BuildHumanoid(desc.position)->AsObject() : desc.root3D;
			auto* inventory = InventoryOf(s, reference);
			if (!inventory)
				inventory = CreateInventory(reference);
			// Emptying the head cuts off all earlier entries while the inventory record stays the
			// same. Without it, a second setup with two items after a first with three would list
			// five.
			inventory->entryList->head = {};
			for (const auto& item : desc.inventory)
				AddInventory(actor, item);
			// The new list must be in place before the loop, since AddActiveEffect appends to
			// whatever info.activeEffects points at.
			info.activeEffects = s.arena.New<RE::BSSimpleList<RE::ActiveEffect*>>();
			for (const auto& effect : desc.effects)
				AddActiveEffect(actor, effect);
		}

		// RegisterReference has to run before anything calls InfoOf on the actor, as it creates
		// the entry InfoOf looks for. The magic target and value owner parts have tables of their
		// own, whose functions step back from the part to the actor.
		RE::Actor* NewActor(State& s, std::uint32_t formID)
		{
			auto* actor = NewRecord<RE::Actor>(s, kActorSize);
			RegisterForm(s, actor->AsForm(), RE::FormType::ActorCharacter, formID, {});
			RegisterReference(s, actor->AsReference(), s.tables.actor);
			*static_cast<void**>(actor->AsMagicTarget(s.layout)) = s.tables.magicTarget;
			*static_cast<void**>(actor->AsActorValueOwner(s.layout)) = s.tables.actorValueOwner;
			return actor;
		}
	}

	void RegisterForm(State& state, RE::TESForm* form, RE::FormType type, std::uint32_t formID,
		std::string_view editorID)
	{
		form->formType = type;
		// Zero asks for the next free-running ID. A given ID is used as it is and does not move
		// the counter.
		form->formID = formID ? formID : state.nextFormID++;
		state.forms.push_back(form);
		InsertEditorID(state, form, editorID);
	}

	// Ties a reference to its table, its handle and its ReferenceInfo. Pass the table that fits
	// the kind of object, because virtual calls on the reference go through it.
	void RegisterReference(State& state, RE::TESObjectREFR* reference, void** table)
	{
		reference->form.vtable = table;
		InitExtraList(state, reference->extraList);
		reference->handleRefObject.vtable = state.tables.handleRefObject;
		// This one count stands for the world's hold, so balanced acquires and releases by others
		// do not bring it to zero. If it does reach zero, DeleteReference counts that instead of
		// freeing the arena's memory.
		reference->handleRefObject.refCount = 1 | RE::BSHandleRefObject::kHandleValid;  // the world's own
		const RE::ObjectRefHandle handle{ state.nextHandle++ };
		// Two maps, one for each direction: handles serves Resolve, references serves HandleOf and
		// InfoOf. InvalidateHandle removes just the first entry.
		state.handles[handle.native] = reference;
		state.references[reference].handle = handle;
	}

	// Returns the stored entry itself, so writes through it change the world. A null or
	// unregistered reference throws rather than getting an empty entry.
	ReferenceInfo& InfoOf(Ref reference)
	{
		auto& s = BootedState();
		const auto found = s.references.find(reference);
		if (found == s.references.end())
			throw std::invalid_argument("sim: not a reference of this game");
		return found->second;
	}

	// The state passed in must already be the one BootedState() returns: ApplySpec looks the new
	// actor up there, and InfoOf would throw if it were registered elsewhere. The global is
	// written last, so it points at a player that is fully set up.
	void CreatePlayer(State& state)
	{
		// The player is allocated as a plain actor of kActorSize bytes, so code here must not
		// touch members beyond that size.
		auto* player = reinterpret_cast<RE::PlayerCharacter*>(NewActor(state, kPlayerFormID));
		state.player = player;
		NpcSpec base;
		base.name = "Prisoner";
		ActorSpec desc;
		desc.base = MakeNpc(base);
		ApplySpec(player->AsActor(), desc);
		WriteGlobal(state, Global::kPlayer, player);
	}

	RE::BGSKeyword* MakeKeyword(const std::string& editorID, std::uint32_t formID)
	{
		auto* keyword = NewForm<RE::BGSKeyword>(RE::FormType::Keyword, formID, editorID);
		// The editor ID is kept twice: registration above files it for look-ups, and this puts it
		// in the form's own field for code that reads the record directly.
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
		// Replaces the whole flag word, so female is the one flag an NPC made here can have.
		npc->actorBaseFlags = desc.female ? std::uint32_t{ RE::TESNPC::kFemale } : 0U;
		npc->faceNPC = desc.faceTemplate;
		return npc;
	}

	RE::TESObjectARMO* MakeArmor(const ItemSpec& desc)
	{
		auto* armor = NewForm<RE::TESObjectARMO>(RE::FormType::Armor, desc.formID, desc.editorID);
		SetName(armor->AsForm(), desc.name);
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
		SetName(ammo->AsForm(), desc.name);
		ammo->keywordForm = Keywords(desc.keywords);
		// The flag's sense is inverted: arrows carry kNonBolt and bolts carry no flag at all.
		ammo->flags = desc.bolt ? std::uint8_t{ 0 } : std::uint8_t{ RE::TESAmmo::kNonBolt };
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
		// Checked before anything is allocated or registered, so a refused type leaves no
		// half-made form in the world.
		if (!RE::MagicItem::IsMagicItemType(desc.type))
			throw std::invalid_argument("sim: not a magic item type");
		auto* item = NewForm<RE::MagicItem>(desc.type, desc.formID, desc.editorID);
		SetString(item->name.fullName, desc.name);
		auto& arena = BootedState().arena;
		item->effects.data = arena.NewArray<RE::Effect*>(desc.effects.size());
		// The array is exactly full from the start, so the loop below must fill each slot; size
		// already counts them all.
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
		// The perk holds its form at its start; the kit reads only its conditions.
		auto& s = BootedState();
		auto* perk = s.arena.New<RE::BGSPerk>();
		RegisterForm(s, &perk->form, RE::FormType::Perk, desc.formID, desc.editorID);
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

	// Allocates just the common form part, whatever the type says. Use it where the type, ID or
	// editor ID is all that matters: a form made here as a weapon has no weapon members to read.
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
		// The editor ID doubles as the visible name, so an actor placed on this base without a
		// name of its own shows it.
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
		auto* actor = NewActor(BootedState(), desc.formID);
		ApplySpec(actor, desc);
		return actor;
	}

	// Changes the existing player in place: pointer, handle and form ID stay the same, and
	// desc.formID is not used.
	RE::PlayerCharacter* SetUpPlayer(const ActorSpec& desc)
	{
		auto* player = BootedState().player;
		ApplySpec(player->AsActor(), desc);
		return player;
	}

	RE::PlayerCharacter* Player()
	{
		return BootedState().player;
	}

	RE::TESObjectREFR* PlaceObject(RE::TESBoundObject* base, RE::NiPoint3 position)
	{
		auto& s = BootedState();
		// The record is as large as the booted layout makes a reference, so code that reads at
		// that layout's offsets stays inside it.
		auto* object = NewRecord<RE::TESObjectREFR>(s, static_cast<std::size_t>(RE::TESObjectREFR::kSize.In(s.layout)));
		RegisterForm(s, object->AsForm(), RE::FormType::Reference, 0, {});
		RegisterReference(s, object, s.tables.reference);
		object->baseObject = base;
		object->location = position;
		return object;
	}

	void AddInventory(RE::Actor* actor, const InventoryItem& item)
	{
		auto& s = BootedState();
		auto& arena = s.arena;
		auto* entry = arena.New<RE::InventoryEntryData>();
		entry->object = item.object;
		// Each call adds an entry of its own and does not merge: adding 2 and then 3 of the same
		// object leaves two entries, not one of 5.
		entry->countDelta = item.count;
		if (item.worn != Worn::kNo) {
			const bool left = item.worn == Worn::kWornLeft;
			// A bare BSExtraData is enough for a worn marker, because its whole meaning is the
			// type its table reports. It hangs in an extra data list of its own, and the entry's
			// extraLists points to that list.
			auto* marker = arena.New<RE::BSExtraData>();
			marker->vtable = left ? s.tables.wornLeft : s.tables.worn;
			auto* extra = NewExtraDataList();
			AddExtra(*extra, marker, left ? RE::ExtraDataType::kWornLeft : RE::ExtraDataType::kWorn);
			entry->extraLists = arena.New<RE::BSSimpleList<RE::ExtraDataList*>>();
			Append(*entry->extraLists, extra);
		}
		auto* reference = actor->AsReference();
		auto* inventory = InventoryOf(s, reference);
		if (!inventory)
			inventory = CreateInventory(reference);
		Append(*inventory->entryList, entry);
	}

	// The actor must have been through ApplySpec, which creates the list appended to here. The
	// returned effect is the one in the list, so later changes to it are seen by whoever reads the
	// actor's effects.
	RE::ActiveEffect* AddActiveEffect(RE::Actor* actor, const ActiveEffectSpec& desc)
	{
		auto& arena = BootedState().arena;
		auto* effect = arena.New<RE::ActiveEffect>();
		// A null or unregistered caster ends up as an empty handle instead of an error.
		effect->caster = desc.caster ? Game::Get().HandleOf(desc.caster) : RE::ActorHandle{};
		effect->effect = arena.New<RE::Effect>();
		effect->effect->baseEffect = desc.baseEffect;
		// The magnitude goes both into the effect's own record here and into the active effect
		// below. Changing one later does not change the other.
		effect->effect->magnitude = desc.magnitude;
		effect->elapsedSeconds = desc.elapsedSeconds;
		effect->magnitude = desc.magnitude;
		effect->duration = desc.duration;
		effect->flags = desc.inactive ? std::uint32_t{ RE::ActiveEffect::kInactive } : 0U;
		Append(*InfoOf(actor->AsReference()).activeEffects, effect);
		return effect;
	}

	// Sets the flag alone and leaves current health as it is; Heal is what changes both together.
	void SetDead(Ref reference, bool dead) { InfoOf(reference).dead = dead; }
	void SetVelocity(Ref reference, RE::NiPoint3 velocity) { InfoOf(reference).velocity = velocity; }
	void Set3D(Ref reference, RE::NiAVObject* root) { InfoOf(reference).root3D = root; }
	// Base and current values are separate: raising base health from 100 to 200 leaves current
	// health at 100 until Heal copies the base over.
	void SetBaseActorValue(RE::Actor* actor, RE::ActorValue value, float amount)
	{
		InfoOf(actor->AsReference()).baseValues[static_cast<std::int32_t>(value)] = amount;
	}
	float Health(const RE::Actor* actor) { return InfoOf(actor->AsReference()).health; }
	bool IsDead(Ref reference) { return InfoOf(reference).dead; }
	void Heal(RE::Actor* actor)
	{
		auto& info = InfoOf(actor->AsReference());
		const auto base = info.baseValues.find(static_cast<std::int32_t>(RE::ActorValue::kHealth));
		info.health = base == info.baseValues.end() ? 0.0F : base->second;
		info.dead = false;
	}

	float BaseActorValue(const RE::TESObjectREFR* reference, std::int32_t value)
	{
		const auto& values = InfoOf(reference).baseValues;
		const auto found = values.find(value);
		return found == values.end() ? 0.0F : found->second;
	}

	// Targets are valid unless listed, so just the exceptions are stored. Pairs are ordered:
	// barring a from targeting b says nothing about b targeting a. CheckValidTarget reads this
	// set.
	void SetValidTarget(Ref actor, Ref other, bool valid)
	{
		auto& targets = BootedState().invalidTargets;
		if (valid)
			targets.erase({ actor, other });
		else
			targets.insert({ actor, other });
	}

	// Works like SetValidTarget: sight is clear unless the ordered pair is listed, and blocking
	// one direction leaves the other open.
	void SetLineOfSight(Ref subject, Ref target, bool visible)
	{
		auto& blocked = BootedState().blockedSight;
		if (visible)
			blocked.erase({ subject, target });
		else
			blocked.insert({ subject, target });
	}

	// Uses find instead of InfoOf, whose exception would end the process in a noexcept function.
	// The handle is returned even after InvalidateHandle, when it no longer resolves.
	RE::ObjectRefHandle Game::HandleOf(Ref reference) const noexcept
	{
		if (!reference)
			return {};
		const auto found = state().references.find(reference.get());
		return found == state().references.end() ? RE::ObjectRefHandle{} : found->second.handle;
	}

	// The pointer is borrowed and no count is added; LookupReferenceByHandle is the path that
	// hands out a counted one.
	RE::TESObjectREFR* Game::Resolve(RE::ObjectRefHandle handle) const noexcept
	{
		const auto found = state().handles.find(handle.native);
		return found == state().handles.end() ? nullptr : found->second;
	}

	void Game::InvalidateHandle(RE::ObjectRefHandle handle) noexcept
	{
		state().handles.erase(handle.native);
	}

	// Includes the world's own count, so a reference nobody else holds reads 1; zero is the answer
	// for null.
	std::uint32_t Game::RefCount(Ref reference) const noexcept
	{
		return reference ? reference->handleRefObject.QRefCount() : 0;
	}

	std::size_t Game::ReferencesDeleted() const noexcept { return state().referencesDeleted; }

	RE::MagicCaster* CasterOf(RE::TESObjectREFR* reference, std::uint32_t source)
	{
		// Rejects sources above kInstant before the value is used as an index into casters.
		if (!reference || source > static_cast<std::uint32_t>(RE::MagicSystem::CastingSource::kInstant))
			return nullptr;
		// Taken by reference so the caster made below is remembered: asking again for the same
		// reference and source gives the same pointer.
		auto& caster = InfoOf(reference).casters[source];
		if (!caster) {
			auto* sourced = BootedState().arena.New<SourcedCaster>();
			sourced->caster.vtable = BootedState().tables.magicCaster;
			sourced->owner = reference;
			sourced->source = source;
			caster = &sourced->caster;
		}
		return caster;
	}

	// Records the call and applies nothing: no effect is added to the target and no health
	// changes. The owner and source come from the SourcedCaster around the pointer, so the caster
	// must be one that CasterOf made.
	void GAME_ABI CastSpellImmediate(void* caster, RE::MagicItem* spell, bool noHitEffectArt, RE::TESObjectREFR* target,
		float effectiveness, bool hostileEffectivenessOnly, float magnitudeOverride, RE::Actor* blameActor)
	{
		auto& s = BootedState();
		const auto* sourced = static_cast<const SourcedCaster*>(caster);
		std::lock_guard lock{ s.recordMutex };
		s.casts.push_back(Cast{ sourced->owner->As<RE::Actor>(), sourced->source, spell, noHitEffectArt, target,
			effectiveness, hostileEffectivenessOnly, magnitudeOverride, blameActor });
	}

	namespace abi
	{
		bool GAME_ABI LookupReferenceByHandle(const std::uint32_t& handle, RE::NiPointer<RE::TESObjectREFR>& out)
		{
			// Assigning the smart pointer releases whatever out held before and takes a count on
			// the new reference. A handle that does not resolve leaves out null and returns false.
			out = RE::NiPointer<RE::TESObjectREFR>{ Game::Get().Resolve(RE::ObjectRefHandle{ handle }) };
			return static_cast<bool>(out);
		}

		// The display name wins, then the base object's name, then an empty string. The text is
		// borrowed, so setting the actor up again can invalidate it.
		const char* GAME_ABI ReferenceGetDisplayFullName(RE::TESObjectREFR* reference)
		{
			if (!reference)
				return "";
			const auto& info = InfoOf(reference);
			return info.hasDisplayName ? info.displayName.c_str() : NameOf(reference->GetBaseObject() ? reference->GetBaseObject()->AsForm() : nullptr);
		}

		void GAME_ABI PlayerAddSkillExperience(RE::PlayerCharacter* player, std::int32_t skill, float experience)
		{
			if (!player)
				return;
			auto& s = BootedState();
			std::lock_guard lock{ s.recordMutex };
			// Each award is listed separately while the line below keeps a total per skill: 5 and
			// then 7 for one skill leave two awards and add 12 to its total. One lock covers both,
			// so they stay in step.
			s.awards.push_back(ExperienceAward{ static_cast<RE::ActorValue>(skill), experience });
			s.experience[skill] += experience;
		}
	}
}
