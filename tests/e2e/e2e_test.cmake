# penrelay_e2e_test(NAME [TIMEOUT seconds] source...): one group of
# end-to-end tests of the built program, named e2e.NAME.*, run against
# $<TARGET_FILE:penrelay>, each with the e2e label's limit or TIMEOUT.
include_guard(GLOBAL)

function(penrelay_e2e_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "")
  if(WIN32)
    return()  # X11, ptys and POSIX processes
  endif()
  if(NOT TARGET penrelay)
    message(STATUS "e2e.${name}: no penrelay target yet, group left out")
    return()
  endif()
  add_executable(e2e_${name}_tests ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(e2e_${name}_tests PRIVATE penrelay_e2e_fixture GTest::gtest_main)
  target_compile_definitions(e2e_${name}_tests PRIVATE PENRELAY_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(e2e_${name}_tests penrelay)
  # Each test runs as its own process with its own Xvfb, runtime folder and
  # pty, so they may run in parallel.
  penrelay_discover_tests(e2e_${name}_tests TEST_PREFIX "e2e.${name}." TIMEOUT "${arg_TIMEOUT}")
endfunction()
