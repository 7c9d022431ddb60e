# The kernel file system: disc images, the device namespace, links, files and saved games.
hvn_library(hvn_files PROGRAM
  SOURCES files.cpp files_exports.cpp disc_image.cpp xbox_paths.cpp saves.cpp
  POSIX_SOURCES files_host_posix.cpp
  WINDOWS_SOURCES files_host_win32.cpp
  DEPS hvn_kernel hvn_runtime)
if(WIN32)
  target_link_libraries(hvn_files PUBLIC ntdll)  # folder-relative opens, listings and renames
endif()

if(WIN32)
  set(files_testing_host files_testing_win32.cpp)
else()
  set(files_testing_host files_testing_posix.cpp)
endif()
hvn_test(files_tests
  SOURCES xbox_paths_test.cpp disc_image_test.cpp files_test.cpp disc_image_writer.cpp
          ${files_testing_host}
  WHOLE hvn_files)
