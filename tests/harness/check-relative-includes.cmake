# SPDX-License-Identifier: MIT
# Fails when a source names a header through "..": such a path starts from the including file's own
# folder (or walks out of an include root) and so gets past the roots that keep the layers apart.
# Usage: cmake -DROOT=<source tree> -P check-relative-includes.cmake
cmake_minimum_required(VERSION 3.25)
set(found "")
foreach(dir src tests bench fuzz)
  file(GLOB_RECURSE files ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.h.in)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?\\.\\./")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${ROOT} ${file})
      list(APPEND found "${name}: ${line}")
    endforeach()
  endforeach()
endforeach()
list(LENGTH found count)
if(count)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "${report}\n${count} include(s) reach a header through \"..\"")
endif()
message(STATUS "No include reaches a header through \"..\"")
