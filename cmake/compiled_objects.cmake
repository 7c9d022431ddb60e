# Test-support C compiled for the console's processor into COFF objects, each file by two
# compilers at several levels: clang-14 for i686-pc-windows-msvc at -O1, -O2, -Os and -O3, and
# the MinGW-w64 GCC 12 for i686 (-m32 -march=i686) at -O1, -O2 and -Os, both with the console's
# calling conventions and x87 arithmetic. All the objects are embedded in one generated source.
# The objects are built once, on the build machine, whichever build asks for them.
find_program(HVN_GUEST_CLANG NAMES clang-14 REQUIRED)
find_program(HVN_GUEST_GCC NAMES x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc REQUIRED)

# The compilers and their levels, as "compiler:level" (a -O option's letter).
set(HVN_GUEST_BUILDS clang:1 clang:2 clang:s clang:3 gcc:1 gcc:2 gcc:s)

# hvn_compiled_objects(<out var> <C files...>): the generated source's path in <out var>.
function(hvn_compiled_objects out_var)
  set(objects)
  set(names)
  foreach(src ${ARGN})
    get_filename_component(name ${src} NAME_WE)
    foreach(build ${HVN_GUEST_BUILDS})
      string(REPLACE ":" ";" parts ${build})
      list(GET parts 0 compiler)
      list(GET parts 1 level)
      set(obj ${CMAKE_CURRENT_BINARY_DIR}/compiled/${name}.${compiler}-O${level}.obj)
      if(compiler STREQUAL "clang")
        set(command ${HVN_GUEST_CLANG} --target=i686-pc-windows-msvc -fno-addrsig)
      else()
        # No identification text of its own (a section of the compiler's name no routine reads).
        set(command ${HVN_GUEST_GCC} -m32 -march=i686 -fno-ident)
      endif()
      # A file may include another (the same routines compiled another way, the compilers' spellings):
      # the compiler's list of what it read keeps the object up to date with them.
      add_custom_command(OUTPUT ${obj}
        COMMAND ${command} -O${level} -ffreestanding -ffunction-sections -Wall -Werror -MD -MF ${obj}.d
                -c ${CMAKE_CURRENT_SOURCE_DIR}/${src} -o ${obj}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${src}
        DEPFILE ${obj}.d
        COMMENT "Compiling ${src} for the console by ${compiler} at -O${level}"
        VERBATIM)
      list(APPEND objects ${obj})
      list(APPEND names "${name}:${compiler}:${level}")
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
