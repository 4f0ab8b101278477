# Dependencies point down: the platform layer includes only itself; core, ldb, session and net
# include only each other and the platform, never a window subsystem or any folder above them.
# Where a lower folder must reach up, it declares the interface in its own folder and the higher
# one implements it. Run as a test: cmake -DROOT=<source dir> -P cmake/checklayers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "checklayers: ROOT (the source folder) is not set")
endif()

set(lower core ldb session net)
set(allowed_platform platform)
set(allowed_lower platform ${lower})

set(faults "")
foreach(folder platform ${lower})
  if(folder STREQUAL "platform")
    set(allowed ${allowed_platform})
  else()
    set(allowed ${allowed_lower})
  endif()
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
message(STATUS "layers: platform, core, ldb, session and net include nothing above them")
