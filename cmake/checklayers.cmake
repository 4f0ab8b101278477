# Dependencies point down: the platform layer includes only itself; core, ldb and session include
# only each other and the platform; net includes those and itself; the host's shared layouts
# (wire) include the lower folders and themselves; the test host includes only those, the
# resources and itself, never a window subsystem. The window base (winbase) includes the platform,
# core, ldb, session and the resources; the window folders stand on it floor by floor, and the
# shell, which makes them all, is the roof that no folder includes. Where a lower folder must reach
# up, it declares the interface in its own folder and the higher one implements it, installed at
# start-up.
# Run as a test: cmake -DROOT=<source dir> -P cmake/checklayers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "checklayers: ROOT (the source folder) is not set")
endif()

set(allowed_platform platform)
set(allowed_core platform core ldb session)
set(allowed_ldb ${allowed_core})
set(allowed_session ${allowed_core})
set(allowed_net ${allowed_core} net)
set(allowed_wire ${allowed_net} wire)
set(allowed_testhost ${allowed_wire} resources testhost)
set(allowed_resources platform resources)
# The installer's scripted build answers its boxes with the test equipment's printer.
set(allowed_installer ${allowed_core} installer screenshot)
set(allowed_winbase ${allowed_core} resources winbase)

# The window folders by floor, lowest first: a folder includes those of the floors below its own,
# never one of its own floor or above, so no circle of windows can form.
set(window_floors
  "controls orders printing"
  "config messages orderentry positions reports"
  "logon"
  "limits marketwatch"
  "inquiry offline"
  "backup calculators depth indices orderstatus outstanding"
  "trades")
set(below ${allowed_wire} resources winbase)
set(windows "")
foreach(floor IN LISTS window_floors)
  separate_arguments(floor)
  foreach(folder IN LISTS floor)
    set(allowed_${folder} ${below} ${folder})
  endforeach()
  list(APPEND below ${floor})
  list(APPEND windows ${floor})
endforeach()

set(faults "")
foreach(folder platform core ldb session net wire testhost resources installer winbase ${windows})
  set(allowed ${allowed_${folder}})
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^/\">]+/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "[\"<]([^/\">]+)/" _ "${line}")
      set(top ${CMAKE_MATCH_1})
      # Only the project's own folders count; a system header's folder (<QtCore/...>, <lzo/...>) is not one.
      if(NOT IS_DIRECTORY ${ROOT}/${top})
        continue()
      endif()
      list(FIND allowed ${top} found)
      if(found EQUAL -1)
        file(RELATIVE_PATH shown ${ROOT} ${file})
        string(STRIP "${line}" line)
        list(APPEND faults "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "a lower folder includes a higher one:\n  ${text}")
endif()
message(STATUS "layers: every folder but the shell includes only the folders below it")
