# Test-support C compiled for the console's processor into COFF objects, each file by two
# compilers in thirteen builds (program/guest_build.h lists the same): clang-14 for
# i686-pc-windows-msvc and the MinGW-w64 GCC 12 for i686 (-m32), both with the console's calling
# conventions:
# - for the i686 (floats on the x87 stack): clang at -O1, -O2, -Os and -O3, GCC at -O1, -O2, -Os
#   and -O3, and clang and GCC at -O2 with a frame pointer (-fno-omit-frame-pointer);
# - for the console's Pentium III (floats in SSE registers, doubles on the x87 stack): clang at
#   -O2 and -Os (-march=pentium3, with the stack cookies of an MSVC-style driver,
#   -fstack-protector-strong) and GCC at -O2 (-march=pentium3 -mfpmath=sse).
# The files of HVN_GUEST_X87_FILES keep their float arithmetic on the x87 stack at every build (at the
# Pentium III builds too); a routine whose arithmetic is single precision in SSE registers says so
# itself (SSE_ARITHMETIC, compiled/compilers.h), which holds at every build but those of
# HVN_GUEST_ALL_X87_BUILDS (none: every build's code mixes the two units, as the game's does). All the
# objects are embedded in one generated source. The objects are built once, on the build machine, whichever build asks for them.
find_program(HVN_GUEST_CLANG NAMES clang-14 REQUIRED)
find_program(HVN_GUEST_GCC NAMES x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc REQUIRED)

# The builds, as "compiler:level:processor:frame pointer" (a -O option's letter; i686 or pentium3;
# 1 for a frame pointer).
set(HVN_GUEST_BUILDS
    clang:1:i686:0 clang:2:i686:0 clang:s:i686:0 clang:3:i686:0 gcc:1:i686:0 gcc:2:i686:0 gcc:s:i686:0
    clang:2:pentium3:0 gcc:2:pentium3:0 clang:s:pentium3:0 clang:2:i686:1 gcc:2:i686:1 gcc:3:i686:0)

# The builds whose every routine keeps its floats on the x87 stack, those that say SSE_ARITHMETIC too
# (HVN_ALL_X87): none, since the locators read floats in SSE registers as they read the x87 stack.
set(HVN_GUEST_ALL_X87_BUILDS)

# The files whose routines' float arithmetic is the x87 unit's at every build: the title's platform
# layer, main-loop tables and script and text services, which run the x87 unit at 24-bit precision.
set(HVN_GUEST_X87_FILES
    compiled/controllers.c compiled/draw_layers.c compiled/hero_attributes.c compiled/hero_powers.c
    compiled/hero_stat_names.c compiled/hero_table.c compiled/keyed_lookup.c compiled/map_mesh.c
    compiled/platform.c compiled/platform_movie.c compiled/render_device.c
    compiled/render_device_in_definition_order.c compiled/screen_scaling.c compiled/text_database.c
    compiled/text_database_construct.c)

# hvn_compiled_objects(<out var> <C files...>): the generated source's path in <out var>.
function(hvn_compiled_objects out_var)
  set(objects)
  set(names)
  foreach(src ${ARGN})
    get_filename_component(name ${src} NAME_WE)
    list(FIND HVN_GUEST_X87_FILES ${src} x87)
    foreach(build ${HVN_GUEST_BUILDS})
      string(REPLACE ":" ";" parts ${build})
      list(GET parts 0 compiler)
      list(GET parts 1 level)
      list(GET parts 2 processor)
      list(GET parts 3 frame)
      set(suffix ${compiler}-O${level})
      if(compiler STREQUAL "clang")
        set(command ${HVN_GUEST_CLANG} --target=i686-pc-windows-msvc -fno-addrsig)
        if(processor STREQUAL "pentium3")
          list(APPEND command -march=pentium3 -fstack-protector-strong)
          if(x87 GREATER_EQUAL 0)
            list(APPEND command -mno-sse)
          endif()
        endif()
      else()
        # No identification text of its own (a section of the compiler's name no routine reads).
        set(command ${HVN_GUEST_GCC} -m32 -fno-ident)
        if(processor STREQUAL "pentium3")
          list(APPEND command -march=pentium3)
          if(x87 GREATER_EQUAL 0)
            list(APPEND command -mfpmath=387)
          else()
            list(APPEND command -mfpmath=sse)
          endif()
        else()
          list(APPEND command -march=i686)
        endif()
      endif()
      if(processor STREQUAL "pentium3")
        string(APPEND suffix -pentium3)
      endif()
      if(build IN_LIST HVN_GUEST_ALL_X87_BUILDS)
        list(APPEND command -DHVN_ALL_X87)
      endif()
      if(frame)
        list(APPEND command -fno-omit-frame-pointer)
        string(APPEND suffix -fp)
      endif()
      set(obj ${CMAKE_CURRENT_BINARY_DIR}/compiled/${name}.${suffix}.obj)
      # A file may include another (the same routines compiled another way, the compilers' spellings):
      # the compiler's list of what it read keeps the object up to date with them.
      add_custom_command(OUTPUT ${obj}
        COMMAND ${command} -O${level} -ffreestanding -ffunction-sections -Wall -Werror -MD -MF ${obj}.d
                -c ${CMAKE_CURRENT_SOURCE_DIR}/${src} -o ${obj}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${src} ${PROJECT_SOURCE_DIR}/cmake/compiled_objects.cmake
        DEPFILE ${obj}.d
        COMMENT "Compiling ${src} for the console by ${compiler} (${suffix})"
        VERBATIM)
      list(APPEND objects ${obj})
      list(APPEND names "${name}:${build}")
    endforeach()
  endforeach()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/compiled_objects.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -DOUT=${generated} "-DOBJECTS=${objects}" "-DNAMES=${names}"
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_compiled_objects.cmake
    DEPENDS ${objects} ${PROJECT_SOURCE_DIR}/cmake/embed_compiled_objects.cmake
    COMMENT "Embedding the objects compiled for the console"
    VERBATIM)
  set_source_files_properties(${generated} PROPERTIES GENERATED TRUE SKIP_UNITY_BUILD_INCLUSION TRUE)
  set(${out_var} ${generated} PARENT_SCOPE)
endfunction()
