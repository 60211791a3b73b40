# The release archives, named after the version in the DLL's own version resource:
# - Tarsivel-<version>.zip, the player's: its root is the game's Data folder, as mod managers
#   install it, holding SKSE/Plugins/Tarsivel.dll and SKSE/Plugins/Tarsivel.ini, and
#   Tarsivel-README.txt;
# - Tarsivel-<version>-pdb.zip: SKSE/Plugins/Tarsivel.pdb, unpacked into the same Data folder
#   beside the DLL, where crash loggers look for it;
# - Tarsivel-tools-<version>.zip, the mod authors': the folder Tarsivel-tools-<version>/ with
#   tarsivel-sim.exe, Tarsivel.dll, runtimes/<runtime>/SkyrimSE.exe, data/ (the INI and the
#   example scenarios), docs/scenarios.md and README.txt. Unpacked anywhere, the program finds
#   everything beside itself. Its programs are stripped as the DLL is.
# Usage: cmake -DBIN=<build>/bin -DSOURCE_DIR=... -DOUT_DIR=... -DSTRIP=... -P TarsivelPackage.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/TarsivelPeVersion.cmake)

foreach(file Tarsivel.dll Tarsivel.pdb tarsivel-sim.exe)
  if(NOT EXISTS ${BIN}/${file})
    message(FATAL_ERROR "${BIN}/${file} is missing: build the windows preset first")
  endif()
endforeach()
tarsivel_pe_file_version(${BIN}/Tarsivel.dll version)
set(TARSIVEL_VERSION ${version})

set(stage ${OUT_DIR}/stage)
file(REMOVE_RECURSE ${stage})
file(GLOB old ${OUT_DIR}/Tarsivel-*.zip)
if(old)
  file(REMOVE ${old})
endif()

# Text for Windows' editors: CR LF line ends.
function(tarsivel_text template out)
  configure_file(${template} ${out} @ONLY NEWLINE_STYLE CRLF)
endfunction()

# Zips what `folder` holds, names relative to it.
function(tarsivel_zip folder archive)
  file(GLOB entries RELATIVE ${folder} ${folder}/*)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip ${entries}
    WORKING_DIRECTORY ${folder} RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS ${archive})
    message(FATAL_ERROR "cannot write ${archive}")
  endif()
  message(STATUS "${archive}")
endfunction()

# The player's archive and its PDB.
set(player ${stage}/player)
file(MAKE_DIRECTORY ${player}/SKSE/Plugins)
file(COPY_FILE ${BIN}/Tarsivel.dll ${player}/SKSE/Plugins/Tarsivel.dll)
file(COPY_FILE ${SOURCE_DIR}/data/Tarsivel.ini ${player}/SKSE/Plugins/Tarsivel.ini)
tarsivel_text(${CMAKE_CURRENT_LIST_DIR}/package/Tarsivel-README.txt ${player}/Tarsivel-README.txt)
tarsivel_zip(${player} ${OUT_DIR}/Tarsivel-${version}.zip)

set(pdb ${stage}/pdb)
file(MAKE_DIRECTORY ${pdb}/SKSE/Plugins)
file(COPY_FILE ${BIN}/Tarsivel.pdb ${pdb}/SKSE/Plugins/Tarsivel.pdb)
tarsivel_zip(${pdb} ${OUT_DIR}/Tarsivel-${version}-pdb.zip)

# The tools: the game of every runtime built (other executables beside one are copies the
# loader made under another name).
set(tools ${stage}/tools/Tarsivel-tools-${version})
file(MAKE_DIRECTORY ${tools}/docs)
file(COPY_FILE ${BIN}/Tarsivel.dll ${tools}/Tarsivel.dll)
set(programs ${tools}/tarsivel-sim.exe)
file(COPY_FILE ${BIN}/tarsivel-sim.exe ${tools}/tarsivel-sim.exe)
file(GLOB games RELATIVE ${BIN}/runtimes ${BIN}/runtimes/*/SkyrimSE.exe)
if(NOT games)
  message(FATAL_ERROR "no game builds in ${BIN}/runtimes")
endif()
foreach(game ${games})
  get_filename_component(runtime ${game} DIRECTORY)
  file(MAKE_DIRECTORY ${tools}/runtimes/${runtime})
  file(COPY_FILE ${BIN}/runtimes/${game} ${tools}/runtimes/${game})
  list(APPEND programs ${tools}/runtimes/${game})
endforeach()
execute_process(COMMAND ${STRIP} --strip-all ${programs} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${STRIP} cannot strip the tools' programs")
endif()
file(COPY ${SOURCE_DIR}/data DESTINATION ${tools})
file(COPY_FILE ${SOURCE_DIR}/docs/scenarios.md ${tools}/docs/scenarios.md)
tarsivel_text(${CMAKE_CURRENT_LIST_DIR}/package/README-tools.txt ${tools}/README.txt)
tarsivel_zip(${stage}/tools ${OUT_DIR}/Tarsivel-tools-${version}.zip)

file(REMOVE_RECURSE ${stage})
