# Test-support C compiled for the console's processor: each file at -O1 and -O2 by clang-14 for
# i686-pc-windows-msvc (the console's calling conventions, x87 arithmetic) into a COFF object,
# and all the objects embedded in one generated source. The objects are built once, on the
# build machine, whichever build asks for them.
find_program(HVN_GUEST_CC NAMES clang-14 REQUIRED)

# hvn_compiled_objects(<out var> <C files...>): the generated source's path in <out var>.
function(hvn_compiled_objects out_var)
  set(objects)
  set(names)
  foreach(src ${ARGN})
    get_filename_component(name ${src} NAME_WE)
    foreach(level 1 2)
      set(obj ${CMAKE_CURRENT_BINARY_DIR}/compiled/${name}.O${level}.obj)
      # A file may include another (the same routines compiled another way): the compiler's list of
      # what it read keeps the object up to date with both.
      add_custom_command(OUTPUT ${obj}
        COMMAND ${HVN_GUEST_CC} --target=i686-pc-windows-msvc -O${level} -ffreestanding -ffunction-sections
                -fno-addrsig -Wall -Werror -MD -MF ${obj}.d -c ${CMAKE_CURRENT_SOURCE_DIR}/${src} -o ${obj}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${src}
        DEPFILE ${obj}.d
        COMMENT "Compiling ${src} for the console at -O${level}"
        VERBATIM)
      list(APPEND objects ${obj})
      list(APPEND names "${name}:${level}")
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
