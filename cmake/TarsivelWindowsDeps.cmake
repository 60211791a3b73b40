# The dependencies of the Windows build, as header-only interface targets named like the
# Linux packages' own. Debian ships them for Linux only, so their headers are taken from
# /usr/include through a folder of links that holds nothing else: the build machine's C
# library headers must never shadow mingw-w64's.
set(TARSIVEL_TARGET_INCLUDE ${CMAKE_BINARY_DIR}/target-include)
file(MAKE_DIRECTORY ${TARSIVEL_TARGET_INCLUDE})
foreach(entry fmt spdlog xbyak nlohmann SimpleIni.h)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/setup.sh")
  endif()
  if(NOT EXISTS ${TARSIVEL_TARGET_INCLUDE}/${entry})
    file(CREATE_LINK /usr/include/${entry} ${TARSIVEL_TARGET_INCLUDE}/${entry} SYMBOLIC)
  endif()
endforeach()

add_library(tarsivel_fmt INTERFACE)
target_include_directories(tarsivel_fmt SYSTEM INTERFACE ${TARSIVEL_TARGET_INCLUDE})
target_compile_definitions(tarsivel_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS tarsivel_fmt)

# Debian's spdlog is configured for an external fmt (SPDLOG_FMT_EXTERNAL in its tweakme.h).
# Both names: the headers alone, or with SPDLOG_COMPILED_LIB where the kit compiles spdlog.
add_library(tarsivel_spdlog INTERFACE)
target_compile_definitions(tarsivel_spdlog INTERFACE SPDLOG_FMT_EXTERNAL)
target_link_libraries(tarsivel_spdlog INTERFACE tarsivel_fmt)
add_library(spdlog::spdlog_header_only ALIAS tarsivel_spdlog)
add_library(spdlog::spdlog ALIAS tarsivel_spdlog)

# The implementation in the header, and no ICU: SI_NO_CONVERSION keeps the generic case
# folding of CSimpleIniA, as on Linux.
add_library(tarsivel_simpleini INTERFACE)
target_include_directories(tarsivel_simpleini SYSTEM INTERFACE ${TARSIVEL_TARGET_INCLUDE})
target_compile_definitions(tarsivel_simpleini INTERFACE SI_IMPLEMENTATION SI_NO_CONVERSION)
add_library(PkgConfig::SIMPLEINI ALIAS tarsivel_simpleini)

set(XBYAK_INCLUDE_DIR ${TARSIVEL_TARGET_INCLUDE})

# The scenarios' JSON, header-only.
add_library(tarsivel_nlohmann_json INTERFACE)
target_include_directories(tarsivel_nlohmann_json SYSTEM INTERFACE ${TARSIVEL_TARGET_INCLUDE})
add_library(nlohmann_json::nlohmann_json ALIAS tarsivel_nlohmann_json)
