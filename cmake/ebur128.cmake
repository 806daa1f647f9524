# libebur128, the loudness meter after EBU R128 (target sg_ebur128). The Linux builds take Debian's
# libebur128-dev. Debian packages no MinGW build of it, so the Windows builds compile its one C file
# from Debian's own source package (`apt-get source libebur128`, unpacked by scripts/install-deps.sh
# into build/deps/) into a static library: the same code, the same figures.
include_guard(GLOBAL)
if(NOT SG_WINDOWS)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
  add_library(sg_ebur128 INTERFACE)
  target_link_libraries(sg_ebur128 INTERFACE PkgConfig::EBUR128)
  return()
endif()
file(GLOB sg_ebur128_found LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/build/deps/libebur128-*)
list(SORT sg_ebur128_found)
list(POP_BACK sg_ebur128_found sg_ebur128_default)
set(SG_EBUR128_SOURCE "${sg_ebur128_default}" CACHE PATH "Debian's libebur128 source package, unpacked")
if(NOT EXISTS "${SG_EBUR128_SOURCE}/ebur128/ebur128.c")
  message(FATAL_ERROR "No libebur128 source at '${SG_EBUR128_SOURCE}': run scripts/install-deps.sh, which "
                      "unpacks Debian's source package into build/deps/")
endif()
enable_language(C)
add_library(sg_ebur128 STATIC ${SG_EBUR128_SOURCE}/ebur128/ebur128.c)
target_include_directories(sg_ebur128 SYSTEM PUBLIC ${SG_EBUR128_SOURCE}/ebur128)
# Upstream's own sys/queue.h for systems without one, as its Windows build uses.
target_include_directories(sg_ebur128 SYSTEM PRIVATE ${SG_EBUR128_SOURCE}/ebur128/queue)
set_target_properties(sg_ebur128 PROPERTIES UNITY_BUILD OFF C_STANDARD 99)
target_compile_options(sg_ebur128 PRIVATE -w)
