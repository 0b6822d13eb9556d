# Every test carries one label, the kind of test it is, and a time limit of
# its own. The limit is a backstop that fails a hung test in bounded time,
# not a measure of speed.
#
#   static   checks that only read files (style, layering), in one tree only
#   unit     one part against real files, ptys, processes and an Xvfb server
#   gui      forms and dialogs on Qt's offscreen platform or Xvfb
#   e2e      the built program on a private X server
#   wine     the Windows build under Wine
#   vm       a QEMU guest booting a Debian kernel
#   package  the packages as handed out: the Debian package built, installed
#            and removed again; the Windows zip and installer built
#
# A group's folder gives its tests their label (tests/CMakeLists.txt sets
# penrelay_test_label for each kind of folder) and the label its limit
# (penrelay_test_timeout_<label>); a group names another only where it
# needs one:
#
#   penrelay_discover_tests(TARGET [LABEL label] [TIMEOUT seconds]
#                           [gtest_discover_tests options...])
#       each GoogleTest case of TARGET as a test with that label and limit;
#       the cases are listed with a patience of 60 s unless DISCOVERY_TIMEOUT
#       says otherwise (a sanitizer's start on a loaded machine is slow);
#   penrelay_add_test(NAME name [LABEL label] [TIMEOUT seconds]
#                     COMMAND command... [add_test options...]
#                     [PROPERTIES name value...])
#       one test, as add_test makes it, with that label and limit;
#   penrelay_static_test(NAME name COMMAND command... [PROPERTIES ...])
#       a check that only reads files: registered only in a tree that runs
#       the static checks (PENRELAY_STATIC_CHECKS), label static.
#
# Each takes exit status 77 for a test that skips (a tool it needs missing).
#
# tests/static/test_limits/check_test_limits.sh fails a tree with a test that has no label, more
# than one, or no limit or one above penrelay_test_timeout_most.
include_guard(GLOBAL)
include(GoogleTest)

set(penrelay_test_labels static unit gui e2e wine vm package)
set(penrelay_test_timeout_most 180)
set(penrelay_test_timeout_static 60)
set(penrelay_test_timeout_unit 60)
set(penrelay_test_timeout_gui 60)
set(penrelay_test_timeout_e2e 90)
set(penrelay_test_timeout_wine 120)
set(penrelay_test_timeout_vm 180)
set(penrelay_test_timeout_package 180)

# The checks that read files give the same answer in every tree: the
# Release tree runs them, the sanitizer and cross trees do not.
if(PENRELAY_SANITIZE OR CMAKE_CROSSCOMPILING)
  set(penrelay_static_by_default OFF)
else()
  set(penrelay_static_by_default ON)
endif()
option(PENRELAY_STATIC_CHECKS "Register the checks that only read files (label static)" ${penrelay_static_by_default})

# The sanitizers' run-time options of a tree built with them, set for each
# test whatever the caller's environment holds, so that ctest run by hand
# checks what make test checks. Leaks are looked for in every program. The
# tests of the toolkit's windows (gui, e2e) do not follow the blocks of
# thread-local storage that libraries loaded at run time take through
# __tls_get_addr: the runtimes of GCC 12 and of LLVM before 17 guess where
# such a block starts from the layout of glibc 2.19, and where a block of a
# newer glibc happens to start 16 bytes into a page, LeakSanitizer's tracer
# reads a bogus length and dies on a fault after every test has passed
# (Mesa's GL drivers, which Qt may load, hold such blocks; whether it hits
# depends on the heap's layout, so on the environment's bytes). Since glibc
# 2.25 those blocks come from malloc and are reached through the thread's
# vector of them, so their pointers still keep what they point to alive.
set(penrelay_sanitizer_suppressions ${PROJECT_SOURCE_DIR}/tests/sanitizers)
set(penrelay_asan_options detect_leaks=1:strict_string_checks=1:check_initialization_order=1)
set(penrelay_toolkit_asan_options ${penrelay_asan_options}:intercept_tls_get_addr=0)
set(penrelay_sanitizer_environment
  "LSAN_OPTIONS=set:suppressions=${penrelay_sanitizer_suppressions}/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=set:print_stacktrace=1:halt_on_error=1"
  "TSAN_OPTIONS=set:suppressions=${penrelay_sanitizer_suppressions}/tsan.supp:halt_on_error=1:second_deadlock_stack=1")

# The environment modifications of a test with `label` in this tree.
function(penrelay_test_environment out label)
  set(environment)
  if(PENRELAY_SANITIZE)
    set(environment ${penrelay_sanitizer_environment})
    if(label STREQUAL "gui" OR label STREQUAL "e2e")
      list(APPEND environment "ASAN_OPTIONS=set:${penrelay_toolkit_asan_options}")
    else()
      list(APPEND environment "ASAN_OPTIONS=set:${penrelay_asan_options}")
    endif()
  endif()
  set(${out} "${environment}" PARENT_SCOPE)
endfunction()

# Sets `label_out` and `timeout_out` from what a call names, else from the
# group's defaults; a label outside the list or a limit above the most is a
# configuration error.
function(penrelay_test_limits label_out timeout_out label timeout)
  if(NOT label)
    set(label ${penrelay_test_label})
  endif()
  if(NOT label IN_LIST penrelay_test_labels)
    message(FATAL_ERROR "test label '${label}' in ${CMAKE_CURRENT_SOURCE_DIR}: "
                        "one of ${penrelay_test_labels} (penrelay_test_label or LABEL)")
  endif()
  if(NOT timeout)
    set(timeout ${penrelay_test_timeout_${label}})
  endif()
  if(timeout GREATER penrelay_test_timeout_most)
    message(FATAL_ERROR "test limit ${timeout} s in ${CMAKE_CURRENT_SOURCE_DIR}: at most ${penrelay_test_timeout_most} s")
  endif()
  set(${label_out} ${label} PARENT_SCOPE)
  set(${timeout_out} ${timeout} PARENT_SCOPE)
endfunction()

function(penrelay_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;TIMEOUT;DISCOVERY_TIMEOUT" "")
  penrelay_test_limits(label timeout "${arg_LABEL}" "${arg_TIMEOUT}")
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 60)
  endif()
  # Ours first among the properties, so that gtest's own list stays one.
  set(options ${arg_UNPARSED_ARGUMENTS})
  set(limits LABELS ${label} TIMEOUT ${timeout} SKIP_RETURN_CODE 77)
  list(FIND options PROPERTIES at)
  if(at EQUAL -1)
    list(APPEND options PROPERTIES ${limits})
  else()
    math(EXPR at "${at} + 1")
    list(INSERT options ${at} ${limits})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT} ${options})
  # A list cannot pass through gtest_discover_tests' PROPERTIES: the cases
  # get their environment from a file that ctest reads after their list.
  penrelay_test_environment(environment ${label})
  if(environment)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
    file(WRITE ${file} "foreach(test IN LISTS ${target}_TESTS)\n"
                       "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT_MODIFICATION \"${environment}\")\n"
                       "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  endif()
endfunction()

function(penrelay_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LABEL;TIMEOUT" "PROPERTIES")
  penrelay_test_limits(label timeout "${arg_LABEL}" "${arg_TIMEOUT}")
  add_test(NAME ${arg_NAME} ${arg_UNPARSED_ARGUMENTS})
  set_tests_properties(${arg_NAME} PROPERTIES LABELS ${label} TIMEOUT ${timeout} SKIP_RETURN_CODE 77 ${arg_PROPERTIES})
  penrelay_test_environment(environment ${label})
  if(environment)
    set_property(TEST ${arg_NAME} APPEND PROPERTY ENVIRONMENT_MODIFICATION "${environment}")
  endif()
endfunction()

function(penrelay_static_test)
  if(PENRELAY_STATIC_CHECKS)
    penrelay_add_test(${ARGN} LABEL static)
  endif()
endfunction()
