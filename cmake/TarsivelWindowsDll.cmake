# The plug-in as a Windows DLL: the exports of the ELF version script (one list for both
# systems), a version resource from the project version, and the real link time in the PE
# header, which the script extender of newer runtimes judges address-library plug-ins by.
# Built with clang, its link writes <name>.pdb beside it, named in its debug directory by file
# name alone; the DLL itself is stripped of the C runtime's DWARF sections and of its symbol table.

# The names under "global:" in a GNU version script, in order.
function(tarsivel_exported_names script out)
  file(READ ${script} text)
  string(REGEX REPLACE "/\\*([^*]|\\*[^/])*\\*/" "" text "${text}")
  string(REGEX MATCH "global:[^}]*local:" globals "${text}")
  string(REGEX REPLACE "^global:|local:$" "" globals "${globals}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" names "${globals}")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Further arguments: the libraries linked into the DLL, compiled with its debug information.
function(tarsivel_windows_dll target exports rc_template)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exports} ${rc_template})
  tarsivel_exported_names(${exports} names)
  list(JOIN names "\n  " lines)
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY ${target}.dll\nEXPORTS\n  ${lines}\n")

  set(TARSIVEL_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(TARSIVEL_RC_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${rc_template} ${rc} @ONLY)

  enable_language(RC)
  target_sources(${target} PRIVATE ${def} ${rc})
  # A .def file alone decides the exports; nothing else is exported by default.
  target_link_options(${target} PRIVATE -Wl,--insert-timestamp -Wl,--no-undefined)
  set_property(TARGET ${target} PROPERTY TARSIVEL_EXPORTS "${names}")

  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # CodeView in every object the DLL is made of, so the PDB names all of its frames.
    foreach(part ${target} ${ARGN})
      target_compile_options(${part} PRIVATE -g -gcodeview)
    endforeach()
    set(pdb $<TARGET_FILE_DIR:${target}>/${target}.pdb)
    # %_PDB% is the PDB's file name: a crash logger looks for it beside the DLL, never on the
    # build machine.
    target_link_options(${target} PRIVATE -Wl,--pdb=${pdb} "LINKER:-Xlink=-pdbaltpath:%_PDB%")
    set_property(TARGET ${target} PROPERTY TARSIVEL_PDB ${pdb})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>
    COMMENT "Stripping ${target}.dll" VERBATIM)
endfunction()
