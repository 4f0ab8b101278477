# Shared build helpers.
# Warnings are errors where the project's own scripts and CI build (scripts/configure turns it on),
# not in a packager's or a newcomer's build, whose compiler may warn of what ours does not.
option(ZORTCO_WERROR "Treat warnings in our own code as errors" OFF)
set(ZORTCO_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(ZORTCO_WERROR)
  list(APPEND ZORTCO_WARNINGS -Werror)
endif()
set_property(GLOBAL PROPERTY ZORTCO_SUBSYSTEM_LIBS "")

function(zortco_warnings target)
  target_compile_options(${target} PRIVATE ${ZORTCO_WARNINGS})
endfunction()

# Precompiled headers: cmake/pch.h for the terminal's code, cmake/pch_tests.h for the test
# suites, each compiled once in a small target of its own that every other target reuses.
# Reuse needs the same compiler flags: a target with flags of its own takes the headers as usual.
# clang stamps a precompiled header with its sources' times, and would refuse one the compiler cache
# hands back from an earlier build.
function(zortco_pch_stable target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

function(zortco_pch_targets)
  if(NOT ZORTCO_PCH)
    return()
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/zortco_pch.cpp "// The precompiled headers' owner.\n")
  # The flags of the platform layer's users, without depending on it.
  set(deps Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::PrintSupport PkgConfig::SQLITE3 Threads::Threads)
  set_property(GLOBAL PROPERTY ZORTCO_PCH_DEPS ${deps})
  add_library(zortco_pch STATIC ${PROJECT_BINARY_DIR}/zortco_pch.cpp)
  target_include_directories(zortco_pch PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(zortco_pch PRIVATE ${deps})
  target_precompile_headers(zortco_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
  zortco_warnings(zortco_pch)
  zortco_pch_stable(zortco_pch)
endfunction()

function(zortco_pch_test_targets)
  if(NOT ZORTCO_PCH)
    return()
  endif()
  get_property(deps GLOBAL PROPERTY ZORTCO_PCH_DEPS)
  add_library(zortco_pch_tests STATIC ${PROJECT_BINARY_DIR}/zortco_pch.cpp)
  target_include_directories(zortco_pch_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(zortco_pch_tests PRIVATE ${deps} GTest::gtest GTest::gmock Qt6::Test)
  target_precompile_headers(zortco_pch_tests PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_tests.h)
  zortco_warnings(zortco_pch_tests)
  zortco_pch_stable(zortco_pch_tests)
endfunction()

# zortco_precompiled(<target> [TESTS]): the target compiles with the shared precompiled headers.
function(zortco_precompiled target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT ZORTCO_PCH)
    return()
  endif()
  if(ARG_TESTS)
    target_precompile_headers(${target} REUSE_FROM zortco_pch_tests)
  else()
    target_precompile_headers(${target} REUSE_FROM zortco_pch)
  endif()
endfunction()

# zortco_unity(<target> <batch size>): the target's files are compiled in batches of that many
# (ZORTCO_UNITY=OFF turns it off everywhere). Files of a batch share one translation unit, so a name
# at file scope (in an anonymous namespace, a static, a macro, a file-scope using-directive) must
# be unique in its folder. The files named after ALONE still share a name with another file of
# the folder and are compiled on their own.
function(zortco_unity target size)
  cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
  if(NOT ZORTCO_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  foreach(f IN LISTS ARG_ALONE)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# zortco_subsystem(<folder> [DEPENDS libs...] [ALONE files...])
# One static library per subsystem folder, from every .cpp directly in it, compiled in batches
# (the files named after ALONE on their own, see zortco_unity).
function(zortco_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;ALONE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")  # a program's entry point is not library code
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(zortco_${name} STATIC ${srcs} ${hdrs})
  target_include_directories(zortco_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zortco_${name} PUBLIC zortco_platform ${ARG_DEPENDS})
  zortco_warnings(zortco_${name})
  zortco_precompiled(zortco_${name})
  zortco_unity(zortco_${name} ${ZORTCO_UNITY_BATCH} ALONE ${ARG_ALONE})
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
