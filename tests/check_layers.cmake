cmake_minimum_required(VERSION 3.25)
# Every include points down the flow: from each host's entry point through
# run control, the checker beside it (which runs no script and so needs none
# of run control), composition, the script reader and parser, and the
# support services to the host table and the freestanding headers beside it. A file may include its own layer
# and the layers below it, never one above. Each host's own folder sits
# beside the others at the bottom, over the table; tests, fuzz targets and
# benchmarks stand outside the flow.
# The language server (lsp) is an entry point too, on main's floor.
set(layers host support script compose check run main)
set(floor_of_lsp main)
set(failed "")
foreach(layer ${layers} lsp)
  file(GLOB_RECURSE files ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.h)
  if(layer STREQUAL "lsp")
    list(FIND layers ${floor_of_lsp} own)
  else()
    list(FIND layers ${layer} own)
  endif()
  foreach(file ${files})
    get_filename_component(name ${file} NAME)
    if(name MATCHES "_test\\.cpp$")
      continue()
    endif()
    file(RELATIVE_PATH where ${ROOT} ${file})
    file(STRINGS ${file} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX REPLACE "/.*" "" target "${header}")
      if(target STREQUAL "lsp")
        set(target ${floor_of_lsp})
      endif()
      list(FIND layers ${target} below)
      if(below EQUAL -1 OR below GREATER own)
        list(APPEND failed "${where}: ${header}")
      elseif(target STREQUAL "host" AND NOT header MATCHES "^host/[^/]+\\.h$" AND NOT where MATCHES "^(host|main|lsp)/")
        # Only a host's own files and its entry point know its platform; the
        # freestanding headers of host/ itself are for all.
        list(APPEND failed "${where}: ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failed)
  list(JOIN failed "\n" text)
  message(FATAL_ERROR "includes against the flow:\n${text}")
endif()
