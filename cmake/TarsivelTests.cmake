# tarsivel_add_test(name SOURCES source... LIBS library... [PROPERTIES property value...])
# One GoogleTest program, linked with gtest_main and warnings as errors, whose tests ctest finds
# by running it (PROPERTIES are set on each test found).
# Test names carry no parameter values (NO_PRETTY_VALUES): gtest prints a parameter's raw bytes,
# pointers and padding included, so the names would change from one run to the next.
# Under Wine a Windows program goes beside Tarsivel.dll in bin/, where LoadLibraryW finds it,
# and its discovery is given a minute: every run pays Wine's start-up.
include(GoogleTest)

function(tarsivel_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "" "SOURCES;LIBS;PROPERTIES")
  if(test_UNPARSED_ARGUMENTS OR NOT test_SOURCES)
    message(FATAL_ERROR "tarsivel_add_test(${name}): SOURCES and LIBS expected, got ${ARGN}")
  endif()
  add_executable(${name} ${test_SOURCES})
  target_link_libraries(${name} PRIVATE ${test_LIBS} GTest::gtest_main)
  tarsivel_warnings(${name})
  set(discovery DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  if(WIN32)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    list(APPEND discovery DISCOVERY_TIMEOUT 60)
  endif()
  if(test_PROPERTIES)
    list(APPEND discovery PROPERTIES ${test_PROPERTIES})
  endif()
  gtest_discover_tests(${name} ${discovery})
endfunction()
