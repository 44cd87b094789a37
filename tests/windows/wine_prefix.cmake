# Makes the Wine prefix PREFIX that the tests run Windows programs in
# (cmake -DPREFIX=... -DWINE64=... -P wine_prefix.cmake), or brings it up to
# date: one prefix for the 64-bit and the 32-bit programs, which Wine makes
# when its 32-bit loader is installed too (the 32-bit system files are in
# drive_c/windows/syswow64). A prefix without them, made before that loader
# was installed, is made anew.
#
# Quietly, with no display: no window opens (DISPLAY is unset), no offer to
# download Wine's Mono or Gecko (mscoree and mshtml are disabled), and no
# Wine messages.
cmake_minimum_required(VERSION 3.25)

foreach(variable PREFIX WINE64)
  if(NOT ${variable})
    message(FATAL_ERROR "wine_prefix.cmake: ${variable} is not set")
  endif()
endforeach()

if(EXISTS ${PREFIX} AND NOT IS_DIRECTORY ${PREFIX}/drive_c/windows/syswow64)
  message(STATUS "The Wine prefix ${PREFIX} has no 32-bit part: making it anew")
  file(REMOVE_RECURSE ${PREFIX})
endif()

set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
execute_process(COMMAND ${WINE64} wineboot --init RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wineboot failed (${result}) in ${PREFIX}")
endif()
if(NOT IS_DIRECTORY ${PREFIX}/drive_c/windows/syswow64)
  message(FATAL_ERROR "The Wine prefix ${PREFIX} has no 32-bit part: is wine32 installed (scripts/setup test)?")
endif()
