# Shared build rules for every component.

# Warnings and flags common to all our own code.
add_library(hvn_flags INTERFACE)
target_compile_options(hvn_flags INTERFACE
  -Wall -Wextra -Wno-unused-parameter -fno-strict-aliasing)
target_include_directories(hvn_flags INTERFACE ${PROJECT_SOURCE_DIR})
if(WIN32)
  target_compile_definitions(hvn_flags INTERFACE
    WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0A00)
  # Test programs and the product link statically so that Wine needs no MinGW runtime files.
  target_link_options(hvn_flags INTERFACE -static -static-libgcc -static-libstdc++)
endif()
if(HVN_SANITIZE)
  # Guest data may be misaligned; x86 handles it and so do we.
  target_compile_options(hvn_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize=alignment -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  target_link_options(hvn_flags INTERFACE -fsanitize=address,undefined)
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
endmacro()

# hvn_library(<name> SOURCES ... [DEPS ...] [WINDOWS_SOURCES ...] [POSIX_SOURCES ...])
# A component library. Libraries that hold guest bindings must be linked whole
# (hvn_link_whole) so that their registrations are not dropped by the linker.
function(hvn_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;WINDOWS_SOURCES;POSIX_SOURCES" ${ARGN})
  set(srcs ${A_SOURCES})
  if(WIN32)
    list(APPEND srcs ${A_WINDOWS_SOURCES})
  else()
    list(APPEND srcs ${A_POSIX_SOURCES})
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC hvn_flags ${A_DEPS})
endfunction()

# Link libraries so that every object file is kept (static registrations live in them).
function(hvn_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# hvn_test(<name> SOURCES ... LIBS ... [WHOLE ...])
# One test program per component group; ctest runs it as one test (under Wine in the
# Windows build), not one process per test case.
function(hvn_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;WHOLE" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE hvn_flags hvn_testing ${A_LIBS} gmock gtest)
  hvn_link_whole(${name} ${A_WHOLE})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
