# Keeps the title's includes pointing one way: every file under title/<folder>/ may include
# "title/<other>/..." only when <other> is its own folder or one before it in
# HVN_TITLE_FOLDERS (cmake/title_folders.cmake). Fails naming each file and header that
# break the order, and each folder that is not in the list.
#
#   cmake [-DTITLE_DIR=<path to title>] -P cmake/check_title_includes.cmake
#
# A CMake script, so that it runs wherever CMake does.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/title_folders.cmake)
if(NOT DEFINED TITLE_DIR)
  get_filename_component(TITLE_DIR ${CMAKE_CURRENT_LIST_DIR}/../title ABSOLUTE)
endif()
if(NOT IS_DIRECTORY ${TITLE_DIR})
  message(FATAL_ERROR "no title folder at ${TITLE_DIR}")
endif()

set(faults)
set(checked 0)
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${TITLE_DIR} ${TITLE_DIR}/*)
list(SORT entries)
foreach(folder ${entries})
  if(NOT IS_DIRECTORY ${TITLE_DIR}/${folder})
    continue()
  endif()
  list(FIND HVN_TITLE_FOLDERS ${folder} own)
  if(own EQUAL -1)
    list(APPEND faults "title/${folder}/: folder not in the list of the title's folders (cmake/title_folders.cmake)")
    continue()
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${TITLE_DIR} ${TITLE_DIR}/${folder}/*)
  list(SORT files)
  foreach(file ${files})
    if(file MATCHES "CMakeLists\\.txt$")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${TITLE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]title/")
    foreach(line ${lines})
      if(NOT line MATCHES "title/([^/\">]+)/([^\">]*)")
        continue()
      endif()
      set(target ${CMAKE_MATCH_1})
      set(header "title/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
      list(FIND HVN_TITLE_FOLDERS ${target} rank)
      if(rank EQUAL -1)
        list(APPEND faults "title/${file} includes ${header}: ${target} is not in the list of the title's folders")
      elseif(rank GREATER own)
        list(APPEND faults "title/${file} includes ${header}: ${target} comes after ${folder}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${count} fault(s) against the order of the title's folders "
                      "(docs/ARCHITECTURE.md, \"The title's folders\"):\n  ${text}\n")
endif()
message(STATUS "title include order: ${checked} files, every include points to its own or an earlier folder")
