cmake_minimum_required(VERSION 3.25)
# The run's state and the checker's are the only things the system's own
# code keeps between calls, and a host's state the only thing the host
# keeps: every other variable of their layers is a constant. Lists every object in a writable data section of the archives
# given (ARCHIVES, separated by |) and compares the names with EXPECTED.
string(REPLACE "|" ";" archives "${ARCHIVES}")
set(found "")
foreach(archive ${archives})
  execute_process(COMMAND ${OBJDUMP} -t -C ${archive} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${archive}")
  endif()
  # A bracket in a name would keep CMake from splitting the list there.
  string(REPLACE "[" "(" table "${table}")
  string(REPLACE "]" ")" table "${table}")
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line ${lines})
    # "ADDRESS FLAGS O SECTION SIZE NAME": objects in .data or .bss, not in
    # the read-only parts after relocation (.data.rel.ro).
    if(NOT line MATCHES "\\.rel\\.ro" AND line MATCHES " O \\.(bss|data)(\\.[^ \t]*)?[ \t]+[0-9a-f]+ +(.*)$")
      set(name "${CMAKE_MATCH_3}")
      # What the compiler and the sanitizers add for themselves.
      if(NOT name MATCHES "(^\\.hidden |^__|DW\\.ref\\.)")
        list(APPEND found "${name}")
      endif()
    endif()
  endforeach()
endforeach()
list(SORT found)
list(JOIN found ", " text)
if(NOT text STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "writable objects at file scope: ${text}; expected: ${EXPECTED}")
endif()
