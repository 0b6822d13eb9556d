# Installs resources/penrelay.desktop with its Exec line naming the installed
# program by its full path, quoted as freedesktop.org's desktop entry format wants.
# Run from the install step with these set (relative folders are taken under
# CMAKE_INSTALL_PREFIX):
#   PENRELAY_DESKTOP_TEMPLATE      the entry as it is kept in the sources
#   PENRELAY_DESKTOP_STAGING       a folder of the build tree to write it in first
#   PENRELAY_DESKTOP_BINDIR        where the program is installed
#   PENRELAY_DESKTOP_APPLICATIONS  where the entry goes
# Also runs on its own: cmake -DPENRELAY_DESKTOP_PROGRAM=PATH
#   -DPENRELAY_DESKTOP_TEMPLATE=... -DPENRELAY_DESKTOP_OUTPUT=FILE -P InstallDesktopEntry.cmake
# writes FILE for a program at PATH, for tests of the quoting.

function(penrelay_under_prefix folder out)
  if(IS_ABSOLUTE "${folder}")
    set(${out} "${folder}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

# The program's path as one argument of an Exec line: in double quotes when
# it holds a character the format reserves, with ", `, $ and \ escaped
# inside them; then every backslash doubled for the string value and every %
# doubled so that it is no field code.
function(penrelay_exec_argument path out)
  string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127 controls)
  if(path MATCHES "[${controls}]")
    message(FATAL_ERROR "The desktop entry cannot name a program whose path holds a control character: ${path}")
  endif()
  set(argument "${path}")
  if(argument MATCHES "[ \"'\\\\><~|&;$*?#`()]")
    string(REPLACE "\\" "\\\\" argument "${argument}")
    string(REPLACE "\"" "\\\"" argument "${argument}")
    string(REPLACE "`" "\\`" argument "${argument}")
    string(REPLACE "$" "\\$" argument "${argument}")
    set(argument "\"${argument}\"")
  endif()
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "%" "%%" argument "${argument}")
  set(${out} "${argument}" PARENT_SCOPE)
endfunction()

function(penrelay_write_desktop_entry template program output)
  file(READ "${template}" text)
  penrelay_exec_argument("${program}" exec)
  # A literal replacement: the argument's backslashes are no regex references.
  string(REGEX MATCH "\nExec=[^\n]*" line "${text}")
  if(line STREQUAL "")
    message(FATAL_ERROR "${template} has no Exec line")
  endif()
  string(REPLACE "${line}" "\nExec=${exec}" text "${text}")
  file(WRITE "${output}" "${text}")
endfunction()

if(DEFINED PENRELAY_DESKTOP_PROGRAM)
  penrelay_write_desktop_entry("${PENRELAY_DESKTOP_TEMPLATE}" "${PENRELAY_DESKTOP_PROGRAM}" "${PENRELAY_DESKTOP_OUTPUT}")
  return()
endif()

penrelay_under_prefix("${PENRELAY_DESKTOP_BINDIR}" bindir)
penrelay_under_prefix("${PENRELAY_DESKTOP_APPLICATIONS}" applications)
# A folder for each destination, so that installs into different prefixes at
# the same time (the tests do that) never copy each other's entry.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(staging "${PENRELAY_DESKTOP_STAGING}/${destination}")
file(MAKE_DIRECTORY "${staging}")
penrelay_write_desktop_entry("${PENRELAY_DESKTOP_TEMPLATE}" "${bindir}/penrelay" "${staging}/penrelay.desktop")
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${staging}/penrelay.desktop")
