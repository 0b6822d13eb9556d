# GoogleTest for a cross build. Debian's libgtest-dev holds native libraries
# only, so a Windows build compiles GoogleTest itself from the sources of the
# googletest package, with the same compiler as our code. The targets keep
# their usual names (GTest::gtest_main, GTest::gmock ...).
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

# Listing the tests means starting Wine, whose first start makes a prefix
# (about 10 s, more on a busy machine): list them when ctest runs, not while
# building, and give that time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_TIMEOUT 300)
