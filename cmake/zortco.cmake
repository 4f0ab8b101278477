# Shared build helpers.
set(ZORTCO_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
set_property(GLOBAL PROPERTY ZORTCO_SUBSYSTEM_LIBS "")

function(zortco_warnings target)
  target_compile_options(${target} PRIVATE ${ZORTCO_WARNINGS})
endfunction()

# zortco_subsystem(<folder> [DEPENDS libs...])
# One static library per subsystem folder, from every .cpp directly in it.
function(zortco_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")  # a program's entry point is not library code
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(zortco_${name} STATIC ${srcs} ${hdrs})
  target_include_directories(zortco_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zortco_${name} PUBLIC zortco_platform ${ARG_DEPENDS})
  zortco_warnings(zortco_${name})
  set_property(GLOBAL APPEND PROPERTY ZORTCO_SUBSYSTEM_LIBS zortco_${name})
endfunction()

# zortco_terminal: every subsystem library linked as one rescanned group.
function(zortco_terminal_group)
  get_property(libs GLOBAL PROPERTY ZORTCO_SUBSYSTEM_LIBS)
  add_library(zortco_terminal INTERFACE)
  if(libs)
    string(JOIN "," joined ${libs})
    target_link_libraries(zortco_terminal INTERFACE "$<LINK_GROUP:RESCAN,${joined}>")
    foreach(l IN LISTS libs)
      target_include_directories(zortco_terminal INTERFACE $<TARGET_PROPERTY:${l},INTERFACE_INCLUDE_DIRECTORIES>)
      target_link_libraries(zortco_terminal INTERFACE $<TARGET_PROPERTY:${l},INTERFACE_LINK_LIBRARIES>)
    endforeach()
  endif()
  target_link_libraries(zortco_terminal INTERFACE zortco_platform)
endfunction()
