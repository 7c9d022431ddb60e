# The kernel file system: disc images, the device namespace, links, files and saved games.
hvn_library(hvn_files
  SOURCES files.cpp files_exports.cpp disc_image.cpp xbox_paths.cpp saves.cpp
  POSIX_SOURCES files_host_posix.cpp
  WINDOWS_SOURCES files_host_win32.cpp
  DEPS hvn_kernel hvn_runtime)

hvn_test(files_tests
  SOURCES xbox_paths_test.cpp disc_image_test.cpp files_test.cpp disc_image_writer.cpp
  WHOLE hvn_files)

# The disc image reader's fuzz target builds with clang's libFuzzer in a build of its own
# (fuzz/run.sh); the native test run gives it a few seconds.
if(NOT WIN32)
  find_program(HVN_CLANG14 clang++-14)
  if(HVN_CLANG14)
    add_test(NAME disc_image_fuzz COMMAND ${PROJECT_SOURCE_DIR}/fuzz/run.sh 5)
    set_tests_properties(disc_image_fuzz PROPERTIES TIMEOUT 600)
  endif()
endif()
