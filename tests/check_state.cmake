cmake_minimum_required(VERSION 3.25)
# The run's state and the checker's are the only things the system's own
# code keeps between calls, and each host keeps its own in one object (the
# POSIX host also the table of its system calls, which a test swaps): every
# other variable of their layers is a constant. Lists every object in a
# writable data section of the archives or objects given (ARCHIVES,
# separated by |) and compares the names with EXPECTED. FORMAT tells how the
# toolchain's OBJDUMP shows them: elf (the default), coff (the Windows
# toolchain's objdump, whose symbols name their section by number) or wasm
# (OBJDUMP is llvm-readobj, whose data segments are named after their objects).
string(REPLACE "|" ";" archives "${ARCHIVES}")
if(NOT FORMAT)
  set(FORMAT elf)
endif()

function(dump out)
  execute_process(COMMAND ${OBJDUMP} ${ARGN} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${archive}")
  endif()
  # A bracket in a name would keep CMake from splitting the list there.
  string(REPLACE "[" "(" table "${table}")
  string(REPLACE "]" ")" table "${table}")
  string(REPLACE "\n" ";" lines "${table}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(found "")
foreach(archive ${archives})
  if(FORMAT STREQUAL "wasm")
    dump(lines --sections ${archive})
    foreach(line ${lines})
      if(line MATCHES "Name: \\.(bss|data)\\.(.*)$")
        list(APPEND found "${CMAKE_MATCH_2}")
      endif()
    endforeach()
  elseif(FORMAT STREQUAL "coff")
    # "Idx Name Size ..." numbers the sections from 0, the symbols from 1.
    dump(lines -h ${archive})
    set(writable "")
    foreach(line ${lines})
      if(line MATCHES "^ *([0-9]+) (\\.(bss|data)[^ ]*) ")
        math(EXPR number "${CMAKE_MATCH_1} + 1")
        list(APPEND writable ${number})
      endif()
    endforeach()
    dump(lines -t -C ${archive})
    foreach(line ${lines})
      # "(sec N)(fl F)(ty T)(scl C) (nx X) VALUE NAME": type 0 is no function;
      # a section's own symbol is named after it.
      if(line MATCHES "\\(sec +([0-9]+)\\)\\(fl [^)]*\\)\\(ty +0\\)\\(scl +[23]\\) \\(nx [0-9]+\\) 0x[0-9a-f]+ (.*)$")
        set(name "${CMAKE_MATCH_2}")
        if(CMAKE_MATCH_1 IN_LIST writable AND NOT name MATCHES "^\\.")
          list(APPEND found "${name}")
        endif()
      endif()
    endforeach()
  else()
    dump(lines -t -C ${archive})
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
  endif()
endforeach()
list(SORT found)
list(JOIN found ", " text)
if(NOT text STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "writable objects at file scope: ${text}; expected: ${EXPECTED}")
endif()
