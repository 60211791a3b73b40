#pragma once
// References placed in the world: actors, the player, projectiles, and the records
// the game builds when they hit.

#include "RE/A/AIProcess.h"
#include "RE/A/ActiveEffect.h"
#include "RE/A/Actor.h"
#include "RE/B/BSExtraData.h"
#include "RE/B/BSHandleRefObject.h"
#include "RE/B/BSPointerHandle.h"
#include "RE/B/bhkCharacterController.h"
#include "RE/E/ExtraContainerChanges.h"
#include "RE/E/ExtraDataList.h"
#include "RE/H/HitData.h"
#include "RE/I/ImpactData.h"
#include "RE/I/ImpactResults.h"
#include "RE/I/InventoryChanges.h"
#include "RE/I/InventoryEntryData.h"
#include "RE/M/MagicCaster.h"
#include "RE/M/MagicSystem.h"
#include "RE/P/PlayerCharacter.h"
#include "RE/P/Projectile.h"
#include "RE/T/TESObjectREFR.h"
