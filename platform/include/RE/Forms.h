#pragma once
// Forms: the records of the game's data files, by the fields the plug-in reads.

#include <cstddef>
#include <cstdint>

#include "RE/A/ActorValues.h"
#include "RE/B/BGSImpactData.h"
#include "RE/B/BGSKeyword.h"
#include "RE/B/BGSKeywordForm.h"
#include "RE/B/BGSPerk.h"
#include "RE/B/BGSSoundDescriptorForm.h"
#include "RE/BSCore.h"
#include "RE/E/Effect.h"
#include "RE/E/EffectSetting.h"
#include "RE/F/FormTypes.h"
#include "RE/M/MagicItem.h"
#include "RE/T/TESAmmo.h"
#include "RE/T/TESBoundObject.h"
#include "RE/T/TESCondition.h"
#include "RE/T/TESForm.h"
#include "RE/T/TESFullName.h"
#include "RE/T/TESNPC.h"
#include "RE/T/TESObjectARMO.h"
#include "RE/T/TESObjectWEAP.h"
#include "RE/T/TESRace.h"
