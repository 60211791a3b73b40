# The release archive, as mod managers install it: its root is the game's Data folder, and it
# holds SKSE/Plugins/Tarsivel.dll and SKSE/Plugins/Tarsivel.ini, nothing else. It is named
# after the version in the DLL's own version resource.
# Usage: cmake -DDLL=... -DINI=... -DOUT_DIR=... -P TarsivelPackage.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/TarsivelPeVersion.cmake)

tarsivel_pe_file_version(${DLL} version)
set(stage ${OUT_DIR}/stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/SKSE/Plugins)
file(COPY_FILE ${DLL} ${stage}/SKSE/Plugins/Tarsivel.dll)
file(COPY_FILE ${INI} ${stage}/SKSE/Plugins/Tarsivel.ini)

set(archive ${OUT_DIR}/Tarsivel-${version}.zip)
file(GLOB old ${OUT_DIR}/Tarsivel-*.zip)
if(old)
  file(REMOVE ${old})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip SKSE
  WORKING_DIRECTORY ${stage} RESULT_VARIABLE status)
file(REMOVE_RECURSE ${stage})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot write ${archive}")
endif()
message(STATUS "${archive}")
