# The plug-in's hook sources, which the hooks' tests build themselves (on Linux and for each
# Windows runtime) with a recording impact handler in place of the real one.
set(TARSIVEL_HOOK_SOURCES
  ${PROJECT_SOURCE_DIR}/src/DamageHook.cpp
  ${PROJECT_SOURCE_DIR}/src/DebugTrace.cpp
  ${PROJECT_SOURCE_DIR}/src/HeldProduct.cpp
  ${PROJECT_SOURCE_DIR}/src/HookEntries.cpp
  ${PROJECT_SOURCE_DIR}/src/Hooks.cpp
  ${PROJECT_SOURCE_DIR}/src/SiteCheck.cpp
  ${PROJECT_SOURCE_DIR}/src/SiteFinder.cpp
  ${PROJECT_SOURCE_DIR}/src/PendingHits.cpp)
