# Tests of a cross build (Windows, from cmake/mingw-w64-x86_64.cmake), run
# under Wine through CMAKE_CROSSCOMPILING_EMULATOR (tools/wine-run.sh).

# GoogleTest: Debian's libgtest-dev holds native libraries only, so a cross
# build compiles GoogleTest itself from the sources of the googletest
# package, with the same compiler as our code. The targets keep their usual
# names (GTest::gtest_main, GTest::gmock ...).
set(PENRELAY_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${PENRELAY_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${PENRELAY_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${PENRELAY_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Our warning flags are for our code, not for GoogleTest's.
foreach(target gtest gtest_main gmock gmock_main)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "")
endforeach()

# Listing the tests means starting Wine: list them when ctest runs, not while
# building, so that a machine without Wine still builds.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# A fresh Wine prefix takes about 10 s, longer than GoogleTest's discovery
# waits: make it while building (once), where Wine is there.
find_program(PENRELAY_WINE wine NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
if(PENRELAY_WINE)
  set(penrelay_wine_dir ${CMAKE_BINARY_DIR}/wine)
  add_custom_command(
    OUTPUT ${penrelay_wine_dir}/prepared.stamp
    COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-run.sh --dir ${penrelay_wine_dir} --prepare
    COMMAND ${CMAKE_COMMAND} -E touch ${penrelay_wine_dir}/prepared.stamp
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/wine-run.sh
    COMMENT "Making the Wine prefix for the tests"
    VERBATIM)
  add_custom_target(penrelay_wine_prefix ALL DEPENDS ${penrelay_wine_dir}/prepared.stamp)
endif()
