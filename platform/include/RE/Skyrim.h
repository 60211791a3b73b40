#pragma once
// The game's types and operations, as the plug-in reaches them.

#include "REL/Relocation.h"
#include "RE/BSCore.h"
#include "RE/Forms.h"
#include "RE/Misc.h"
#include "RE/NiNodes.h"
#include "RE/Offsets.h"
#include "RE/References.h"
#include "RE/UI.h"
