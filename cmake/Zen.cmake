# Build helpers shared by the deliverables.
#
# Each deliverable folder holds:
#   include/   its C interface (one header)
#   core/      portable code, built as <name>_core in both builds
#   exports/   the exported functions, built in both builds
#   win32/     DllMain, resources and other Windows-only glue
#   <name>.def the export list (stdcall-decorated names; --kill-at strips them)
# On win32 the exports become the real DLL; natively they become a static
# library with the same functions, so tests call the same interface.

# zen_export_def(<def> <out-var>)
# The .def files carry the 32-bit stdcall decorations (Name@8), which are the
# contract of the shipped DLLs. A 64-bit build has one calling convention and
# no decorations, so it links against a copy with them removed, written into
# the build folder (and rewritten whenever the .def changes).
function(zen_export_def def out)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    get_filename_component(base ${def} NAME)
    set(stripped ${CMAKE_CURRENT_BINARY_DIR}/undecorated-${base})
    file(READ ${def} text)
    string(REGEX REPLACE "@[0-9]+" "" text "${text}")
    file(WRITE ${stripped}.tmp "${text}")
    file(COPY_FILE ${stripped}.tmp ${stripped} ONLY_IF_DIFFERENT)
    file(REMOVE ${stripped}.tmp)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
    set(${out} ${stripped} PARENT_SCOPE)
  else()
    set(${out} ${def} PARENT_SCOPE)
  endif()
endfunction()

function(zen_add_core name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/core/*.cpp)
  add_library(${name}_core STATIC ${srcs})
  target_include_directories(${name}_core PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}/include ${CMAKE_CURRENT_SOURCE_DIR}/core)
  target_link_libraries(${name}_core PUBLIC platform debugout)
endfunction()

# zen_add_library(<name> DEF <file> [OUTPUT_NAME <n>] [SUFFIX <.ext>]
#                 [LINK <targets...>] [DEPENDS_ON <deliverables...>] [SYSTEM_LIBS <libs...>])
function(zen_add_library name)
  cmake_parse_arguments(Z "" "DEF;OUTPUT_NAME;SUFFIX" "LINK;DEPENDS_ON;SYSTEM_LIBS" ${ARGN})
  file(GLOB_RECURSE export_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/exports/*.cpp)
  if(NOT Z_OUTPUT_NAME)
    set(Z_OUTPUT_NAME ${name})
  endif()
  if(WIN32)
    file(GLOB_RECURSE win_srcs CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.rc)
    zen_export_def(${CMAKE_CURRENT_SOURCE_DIR}/${Z_DEF} def)
    add_library(${name} SHARED ${export_srcs} ${win_srcs} ${def})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${Z_OUTPUT_NAME}
      IMPORT_PREFIX "unused-" LINK_DEPENDS ${def})
    if(Z_SUFFIX)
      set_target_properties(${name} PROPERTIES SUFFIX ${Z_SUFFIX})
    endif()
    target_link_options(${name} PRIVATE -Wl,--kill-at -Wl,--enable-stdcall-fixup)
    target_link_libraries(${name} PRIVATE ${Z_SYSTEM_LIBS})
    # The linker's own import library would carry the killed names; callers
    # reference the stdcall-decorated ones, so dlltool writes it from the .def.
    set(implib ${CMAKE_BINARY_DIR}/lib/lib${name}.imp.a)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_DLLTOOL} -d ${def} -D $<TARGET_FILE_NAME:${name}> -l ${implib} -k
      BYPRODUCTS ${implib} VERBATIM)
    add_library(${name}_import INTERFACE)
    target_link_libraries(${name}_import INTERFACE ${implib})
    target_include_directories(${name}_import INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    add_dependencies(${name}_import ${name})
  else()
    add_library(${name} STATIC ${export_srcs} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    add_library(${name}_import INTERFACE)
    target_link_libraries(${name}_import INTERFACE ${name})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PRIVATE ${Z_LINK})
  foreach(dep ${Z_DEPENDS_ON})
    target_link_libraries(${name} PRIVATE ${dep}_import)
  endforeach()
endfunction()

# zen_add_test(<name> DIR <dir> LINK <targets...>)
# One GoogleTest executable per folder of tests; every *_test.cpp in the folder
# is compiled in, so new test files need no CMake change.
function(zen_add_test name)
  cmake_parse_arguments(Z "" "DIR" "LINK" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${Z_DIR}/*.cpp)
  if(NOT WIN32)
    file(GLOB_RECURSE win_only CONFIGURE_DEPENDS ${Z_DIR}/*_win32_test.cpp)
    if(win_only)
      list(REMOVE_ITEM srcs ${win_only})
    endif()
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${Z_LINK} zen_test_support GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${name}.xml)
endfunction()

# zen_add_program(<name> [GUI] [DEPENDS_ON <deliverables...>] [LINK ...] [SYSTEM_LIBS ...])
# A Windows program from win32/*.cpp; nothing is built natively.
function(zen_add_program name)
  cmake_parse_arguments(Z "GUI" "" "LINK;DEPENDS_ON;SYSTEM_LIBS" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  file(GLOB_RECURSE win_srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.rc)
  if(Z_GUI)
    add_executable(${name} WIN32 ${win_srcs})
  else()
    add_executable(${name} ${win_srcs})
  endif()
  target_link_libraries(${name} PRIVATE ${Z_LINK} ${Z_SYSTEM_LIBS})
  foreach(dep ${Z_DEPENDS_ON})
    target_link_libraries(${name} PRIVATE ${dep}_import)
  endforeach()
endfunction()

# zen_add_fuzzer(<name> SOURCES <files...> LINK <targets...>)
# A libFuzzer target, only in the fuzz configuration (ZEN_FUZZ): the code it
# links is instrumented there already, so it lists no sources of it.
function(zen_add_fuzzer name)
  cmake_parse_arguments(Z "" "" "SOURCES;LINK" ${ARGN})
  if(NOT ZEN_FUZZ)
    return()
  endif()
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_LINK})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
