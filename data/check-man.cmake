# SPDX-License-Identifier: MIT
# Renders a manual page as man shows it and checks that each example command stands on a line of its
# own (an indented scdoc paragraph runs them together). Run by CTest:
# cmake -DMAN=… -DPAGE=… -DPROGRAM=… -P check-man.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=200 ${MAN} -l ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "man -l ${PAGE} failed: ${result}")
endif()
string(REGEX MATCH "\nEXAMPLES\n(.*)\nSEE ALSO" section "${text}")
if(NOT section)
  message(FATAL_ERROR "${PAGE} has no EXAMPLES section")
endif()
string(REPLACE "\n" ";" lines "${CMAKE_MATCH_1}")
foreach(line ${lines})
  string(REGEX MATCHALL "${PROGRAM} " calls "${line}")
  list(LENGTH calls n)
  if(n GREATER 1)
    message(FATAL_ERROR "examples run together on one line: ${line}")
  endif()
endforeach()
