# Shared build rules for every component.

include(${CMAKE_CURRENT_LIST_DIR}/title_folders.cmake)

# Warnings and flags common to all our own code.
add_library(hvn_flags INTERFACE)
target_compile_options(hvn_flags INTERFACE
  -Wall -Wextra -Wno-unused-parameter -fno-strict-aliasing)
target_include_directories(hvn_flags INTERFACE ${PROJECT_SOURCE_DIR})
if(HVN_WARNINGS_AS_ERRORS)
  # Only our own targets link hvn_flags: googletest, SDL3 and Dear ImGui keep their own flags.
  target_compile_options(hvn_flags INTERFACE -Werror)
endif()
if(WIN32)
  target_compile_definitions(hvn_flags INTERFACE
    WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0A00)
  # Test programs and the product link statically so that Wine needs no MinGW runtime files.
  target_link_options(hvn_flags INTERFACE -static -static-libgcc -static-libstdc++)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT WIN32)
  # LLVM's linker: the test programs link whole archives of the title, which the system's
  # linker takes four times as long to link.
  target_link_options(hvn_flags INTERFACE -fuse-ld=lld)
endif()
if(HVN_SANITIZE)
  # Guest data may be misaligned; x86 handles it and so do we.
  target_compile_options(hvn_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize=alignment -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  target_link_options(hvn_flags INTERFACE -fsanitize=address,undefined)
endif()

if(HVN_TSAN)
  # Data races between host threads; stands alone (ThreadSanitizer excludes the others).
  target_compile_options(hvn_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(hvn_flags INTERFACE -fsanitize=thread)
endif()

# GoogleTest from the Debian source tree, built with our own compiler and flags.
macro(hvn_setup_googletest)
  set(HVN_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${HVN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(HVN_SANITIZE)
    foreach(t gtest gtest_main gmock)
      target_compile_options(${t} PRIVATE -fsanitize=address,undefined -fno-sanitize=alignment)
    endforeach()
  endif()
  if(HVN_TSAN)
    foreach(t gtest gtest_main gmock)
      target_compile_options(${t} PRIVATE -fsanitize=thread)
    endforeach()
  endif()
endmacro()

# Our own libraries hold guest bindings that register themselves from static objects, so a
# program keeps every object file of each of them. A library linked whole twice would define
# everything twice, so libraries do not link each other: each records its own (HVN_DEPS),
# and at the end of configuration every program links the whole closure once
# (hvn_finalize_links, called from the top-level CMakeLists.txt).
function(hvn_split_deps ours others)
  set(a)
  set(b)
  foreach(lib ${ARGN})
    if(lib MATCHES "^hvn_" AND NOT lib STREQUAL "hvn_flags" AND NOT lib STREQUAL "hvn_imgui")
      list(APPEND a ${lib})
    else()
      list(APPEND b ${lib})
    endif()
  endforeach()
  set(${ours} ${a} PARENT_SCOPE)
  set(${others} ${b} PARENT_SCOPE)
endfunction()

# hvn_library(<name> SOURCES ... [DEPS ...] [WINDOWS_SOURCES ...] [POSIX_SOURCES ...] [PROGRAM])
# A component library. PROGRAM: its routines are part of the program (the program links it,
# and the check of all the program's bindings covers it).
function(hvn_library name)
  cmake_parse_arguments(A "PROGRAM" "" "SOURCES;DEPS;WINDOWS_SOURCES;POSIX_SOURCES" ${ARGN})
  set(srcs ${A_SOURCES})
  if(WIN32)
    list(APPEND srcs ${A_WINDOWS_SOURCES})
  else()
    list(APPEND srcs ${A_POSIX_SOURCES})
  endif()
  add_library(${name} STATIC ${srcs})
  hvn_unity(${name} ${HVN_UNITY_BATCH_SIZE})
  # A library with a Windows part of its own: its tests run in the Windows build too.
  if(A_WINDOWS_SOURCES OR "${srcs}" MATCHES "_win32\\.cpp")
    set_property(TARGET ${name} PROPERTY HVN_HAS_WINDOWS_PART TRUE)
  endif()
  hvn_split_deps(ours others ${A_DEPS})
  target_link_libraries(${name} PUBLIC hvn_flags ${others})
  set_property(TARGET ${name} PROPERTY HVN_DEPS ${ours})
  if(A_PROGRAM)
    set_property(GLOBAL APPEND PROPERTY HVN_PROGRAM_LIBRARIES ${name})
  endif()
endfunction()

# hvn_title_role(<role> [DEPS ...]): the library of one folder of the translated title
# (hvn_title_<role>) from every source file in it, and its test program
# (title_<role>_tests) from every *_test.cpp and test_*.cpp; *_win32.cpp and *_posix.cpp go
# to their own build. New files need no change here (re-run cmake to see them).
#
# The title grows to hundreds of files per role, each of which would parse the same heavy
# headers (binding templates, the guest memory views, googletest) on its own, so a role
# compiles as a unity build: a few translation units that each include a batch of its files
# (docs/ARCHITECTURE.md says what this asks of the files). Its tests are portable and run
# once, in the native build with the sanitizers; the Windows build only compiles the role
# into the program (whose bindings check and boot tests run there).
function(hvn_title_role role)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources)
  set(tests)
  set(win_tests)
  set(win)
  set(posix)
  foreach(f ${all})
    get_filename_component(n ${f} NAME)
    if(n MATCHES "_test\\.cpp$" OR n MATCHES "_test_win32\\.cpp$" OR n MATCHES "^test_")
      if(n MATCHES "_win32\\.cpp$")
        list(APPEND win_tests ${f})
      else()
        list(APPEND tests ${f})
      endif()
    elseif(n MATCHES "_win32\\.cpp$")
      list(APPEND win ${f})
    elseif(n MATCHES "_posix\\.cpp$")
      list(APPEND posix ${f})
    else()
      list(APPEND sources ${f})
    endif()
  endforeach()
  if(NOT sources AND NOT win AND NOT posix)
    return()  # a folder with nothing in it yet
  endif()
  # A role's libraries come from its own or earlier folders, as its includes do.
  list(FIND HVN_TITLE_FOLDERS ${role} own)
  foreach(dep ${A_DEPS})
    if(dep MATCHES "^hvn_title_(.+)$")
      list(FIND HVN_TITLE_FOLDERS ${CMAKE_MATCH_1} rank)
      if(own GREATER -1 AND rank GREATER own)
        message(FATAL_ERROR "title/${role}: DEPS ${dep} is a later folder of the title")
      endif()
    endif()
  endforeach()
  hvn_library(hvn_title_${role} SOURCES ${sources} WINDOWS_SOURCES ${win} POSIX_SOURCES ${posix}
              DEPS hvn_runtime ${A_DEPS} PROGRAM)
  if(WIN32)
    if(NOT HVN_ALL_TESTS_ON_WINDOWS)
      set(tests)
    endif()
    list(APPEND tests ${win_tests})
  endif()
  if(tests)
    hvn_test(title_${role}_tests SOURCES ${tests} WHOLE hvn_title_${role} WINDOWS)
  endif()
endfunction()

# A library or test program of our own compiles as a unity build, in batches of <batch> files
# per translation unit (0: all in one). A file that must see itself as the main file compiles
# on its own (HVN_UNITY_SEPARATE: paths from the top folder, set in host/CMakeLists.txt).
function(hvn_unity target batch)
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT HVN_UNITY_BUILD OR dir MATCHES "^\\.\\." OR IS_ABSOLUTE "${dir}")
    return()  # not ours
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                        UNITY_BUILD_BATCH_SIZE ${batch})
  # A file's class that holds a type of the file's anonymous namespace is only ever defined
  # in that file, but GCC warns once the file is included into a combined one.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  foreach(f ${HVN_UNITY_SEPARATE})
    get_filename_component(d ${f} DIRECTORY)
    if(d STREQUAL dir)
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${f} PROPERTIES
                                  SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# The target links every library of the program (at the end of configuration).
function(hvn_link_program target)
  set_property(TARGET ${target} PROPERTY HVN_LINKS_PROGRAM TRUE)
  set_property(GLOBAL APPEND PROPERTY HVN_PROGRAMS ${target})
endfunction()

# Links our libraries (and all they depend on) into a program, each whole and once.
function(hvn_link_whole target)
  hvn_split_deps(ours others ${ARGN})
  target_link_libraries(${target} PRIVATE hvn_flags ${others})
  set_property(TARGET ${target} APPEND PROPERTY HVN_WHOLE ${ours})
  set_property(GLOBAL APPEND PROPERTY HVN_PROGRAMS ${target})
endfunction()

function(hvn_finalize_links)
  get_property(programs GLOBAL PROPERTY HVN_PROGRAMS)
  list(REMOVE_DUPLICATES programs)
  foreach(program ${programs})
    get_property(pending TARGET ${program} PROPERTY HVN_WHOLE)
    get_property(whole TARGET ${program} PROPERTY HVN_LINKS_PROGRAM)
    if(whole)
      get_property(everything GLOBAL PROPERTY HVN_PROGRAM_LIBRARIES)
      list(APPEND pending ${everything})
    endif()
    set(closure)
    while(pending)
      list(POP_FRONT pending lib)
      if(lib IN_LIST closure)
        continue()
      endif()
      if(NOT TARGET ${lib})
        message(FATAL_ERROR "${program} needs ${lib}, which is not a target")
      endif()
      list(APPEND closure ${lib})
      get_property(deps TARGET ${lib} PROPERTY HVN_DEPS)
      list(APPEND pending ${deps})
    endwhile()
    foreach(lib ${closure})
      target_link_libraries(${program} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    endforeach()
  endforeach()
endfunction()

# hvn_test(<name> SOURCES ... LIBS ... [WHOLE ...] [WINDOWS])
# One test program per component group; ctest runs it as one test (under Wine in the
# Windows build), not one process per test case.
#
# Portable code is tested once, in the native build with the sanitizers. The Windows build
# builds and runs only the test programs that exercise a Windows part: those with Windows
# test files of their own (*_win32.cpp), those of a library of the same folder that has a
# Windows part, and those marked WINDOWS.
function(hvn_test name)
  cmake_parse_arguments(A "WINDOWS" "" "SOURCES;LIBS;WHOLE" ${ARGN})
  if(WIN32 AND NOT HVN_ALL_TESTS_ON_WINDOWS)
    set(needed ${A_WINDOWS})
    if("${A_SOURCES}" MATCHES "_win32\\.cpp")
      set(needed TRUE)
    endif()
    foreach(lib ${A_LIBS} ${A_WHOLE})
      if(TARGET ${lib})
        get_target_property(dir ${lib} SOURCE_DIR)
        get_target_property(windows_part ${lib} HVN_HAS_WINDOWS_PART)
        if(dir STREQUAL CMAKE_CURRENT_SOURCE_DIR AND windows_part)
          set(needed TRUE)
        endif()
      endif()
    endforeach()
    if(NOT needed)
      return()
    endif()
  endif()
  add_executable(${name} ${A_SOURCES})
  if(HVN_UNITY_TESTS)
    hvn_unity(${name} ${HVN_UNITY_TEST_BATCH_SIZE})
  endif()
  if(WIN32)
    # The Windows build is optimised for the product; a test program's own files gain nothing
    # from it and compile in less than half the time without it (the code under test keeps it).
    target_compile_options(${name} PRIVATE -O0)
    # Under Wine the test programs compile shaders with the tests' own d3dcompiler_47.dll
    # (host/shaders, cmake/wine-test.sh).
    add_dependencies(${name} test_d3dcompiler)
  endif()
  target_link_libraries(${name} PRIVATE gmock gtest)
  hvn_link_whole(${name} hvn_testing ${A_LIBS} ${A_WHOLE})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
