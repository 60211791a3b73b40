#pragma once
// Everything the plug-in uses of the host.

#include "SKSE/API.h"
#include "SKSE/Fatal.h"
#include "SKSE/Interfaces.h"
#include "SKSE/PluginVersionData.h"
#include "SKSE/Log.h"
#include "SKSE/SafeWrite.h"
#include "SKSE/Trampoline.h"
#include "SKSE/WinAPI.h"
#include "REL/Relocation.h"
