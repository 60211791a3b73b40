# The Windows build with clang 16 and lld 16 over mingw-w64's own headers, libstdc++ and C
# runtime: the same programs as with mingw-w64's GCC, and a DLL whose link writes a PDB beside
# it (CodeView, which GCC cannot emit) for crash loggers to name its frames by. Everything
# else of the mingw-w64 toolchain file holds: libraries of the target only, a static runtime,
# Wine for the tests.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
set(CMAKE_C_COMPILER_TARGET ${TARSIVEL_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${TARSIVEL_MINGW_TRIPLE})
set(CMAKE_STRIP llvm-strip-16 CACHE FILEPATH "LLVM's strip, for the DLL and the tools archive")

# Debian names mingw-w64's GCC folder "12-posix", which clang does not take for a version, so
# libstdc++'s headers and GCC's libraries are named here, where mingw-w64's g++ finds them.
execute_process(COMMAND ${TARSIVEL_MINGW_TRIPLE}-g++-posix -print-libgcc-file-name
  OUTPUT_VARIABLE TARSIVEL_MINGW_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${TARSIVEL_MINGW_LIBGCC}")
  message(FATAL_ERROR "${TARSIVEL_MINGW_TRIPLE}-g++-posix is missing: run scripts/setup.sh")
endif()
get_filename_component(TARSIVEL_MINGW_GCC_DIR ${TARSIVEL_MINGW_LIBGCC} DIRECTORY)
set(cxx ${TARSIVEL_MINGW_GCC_DIR}/include/c++)
# - libstdc++ was built by GCC, whose thread_local variables are emulated on mingw-w64: clang
#   reaches them the same way.
# - __FILE__ with forward slashes, as GCC writes it: log lines and fatal reports name a source
#   by its path in the project (src/Settings.cpp) on both systems.
set(flags "-femulated-tls -fno-file-reproducible")
set(CMAKE_CXX_FLAGS_INIT "-stdlib++-isystem ${cxx} -stdlib++-isystem ${cxx}/${TARSIVEL_MINGW_TRIPLE} -stdlib++-isystem ${cxx}/backward ${flags}")
set(CMAKE_C_FLAGS_INIT "${flags}")
# The posix thread model: this libstdc++'s threads and mutexes stand on winpthread.
set(link "-fuse-ld=lld-16 -L${TARSIVEL_MINGW_GCC_DIR} -lpthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static ${link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static ${link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static ${link}")
