# The objects of a program built with a compiler other than the build's own
# (the DOS and the Windows program): one custom command a source, the object
# in the folder given, its dependencies from the compiler's own file.
#   pelmoran_cross_objects(OUT_VAR LABEL FOLDER COMPILER FLAGS_VAR source...)
function(pelmoran_cross_objects out label folder compiler flags_var)
  set(objects "")
  foreach(source ${ARGN})
    string(REPLACE "/" "_" object ${source})
    set(object ${folder}/${object}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${compiler} ${${flags_var}} -MD -MF ${object}.d -c ${PROJECT_SOURCE_DIR}/${source} -o ${object}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      DEPFILE ${object}.d
      COMMENT "${label}: ${source}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()

# Whether a program of another platform is built and tested, by the option
# named: AUTO where its toolchain and a runner are installed (have), ON
# required (the configure fails without them), OFF never. OUT_VAR: ON or OFF.
function(pelmoran_platform_wanted out name have what)
  set(value "${${name}}")
  if(value STREQUAL "OFF")
    set(${out} OFF PARENT_SCOPE)
  elseif(have)
    set(${out} ON PARENT_SCOPE)
  elseif(value STREQUAL "ON")
    message(FATAL_ERROR "${name}=ON, but ${what} cannot be found")
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# A zip of a program with its documents and the bundled example, made when
# the program is: pelmoran_zip(TARGET ZIP PROGRAM PROGRAM_NAME UPPER) lays
# out the program under PROGRAM_NAME, the guide, the licence and the README
# (where README_NAME is given) and the English guides (in DOCS_FOLDER, where
# it is given) as texts with CR LF line ends, and the examples in
# EXAMPLES_FOLDER; UPPER puts every other name in upper case, as
# DOS keeps them.
function(pelmoran_zip target zip program program_name)
  cmake_parse_arguments(ZIP "UPPER" "README_NAME;LICENSE_NAME;EXAMPLES_FOLDER;DOCS_FOLDER" "" ${ARGN})
  set(list ${PROJECT_BINARY_DIR}/${target}.list)
  set(lines "raw ${program} ${program_name}\ncrlf ${PROJECT_SOURCE_DIR}/TROB.TXT TROB.TXT\n")
  string(APPEND lines "crlf ${PROJECT_SOURCE_DIR}/LICENSE ${ZIP_LICENSE_NAME}\n")
  if(ZIP_README_NAME)
    string(APPEND lines "crlf ${PROJECT_SOURCE_DIR}/README.md ${ZIP_README_NAME}\n")
  endif()
  set(sources "")
  if(ZIP_DOCS_FOLDER)
    file(GLOB docs CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/docs ${PROJECT_SOURCE_DIR}/docs/*.md)
    foreach(doc ${docs})
      string(APPEND lines "crlf ${PROJECT_SOURCE_DIR}/docs/${doc} ${ZIP_DOCS_FOLDER}/${doc}\n")
      list(APPEND sources ${PROJECT_SOURCE_DIR}/docs/${doc})
    endforeach()
  endif()
  file(GLOB_RECURSE examples CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/examples ${PROJECT_SOURCE_DIR}/examples/*)
  foreach(example ${examples})
    set(name ${example})
    if(ZIP_UPPER)
      string(TOUPPER ${name} name)
    endif()
    string(APPEND lines "raw ${PROJECT_SOURCE_DIR}/examples/${example} ${ZIP_EXAMPLES_FOLDER}/${name}\n")
    list(APPEND sources ${PROJECT_SOURCE_DIR}/examples/${example})
  endforeach()
  file(WRITE ${list} "${lines}")
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DSTAGE=${PROJECT_BINARY_DIR}/${target}-stage -DOUT=${zip}
            -P ${PROJECT_SOURCE_DIR}/host/zip.cmake
    DEPENDS ${program} ${list} ${sources} ${PROJECT_SOURCE_DIR}/host/zip.cmake ${PROJECT_SOURCE_DIR}/TROB.TXT
            ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
    COMMENT "zip: ${zip}")
  set(${target}_zip ${zip} PARENT_SCOPE)
endfunction()
