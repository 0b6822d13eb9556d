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
endfunction()

function(penrelay_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LABEL;TIMEOUT" "PROPERTIES")
  penrelay_test_limits(label timeout "${arg_LABEL}" "${arg_TIMEOUT}")
  add_test(NAME ${arg_NAME} ${arg_UNPARSED_ARGUMENTS})
  set_tests_properties(${arg_NAME} PROPERTIES LABELS ${label} TIMEOUT ${timeout} SKIP_RETURN_CODE 77 ${arg_PROPERTIES})
endfunction()

function(penrelay_static_test)
  if(PENRELAY_STATIC_CHECKS)
    penrelay_add_test(${ARGN} LABEL static)
  endif()
endfunction()
