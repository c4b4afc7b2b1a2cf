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
# the program is: pelmoran_zip(TARGET ZIP PROGRAM PROGRAM_NAME ...) lays out,
# in the folder ROOT of the zip, the program under PROGRAM_NAME, the readme
# README (a text of its own for the users of that system), the Czech guide
# and the licence (as LICENSE_NAME), the English guides (in DOCS_FOLDER,
# where it is given) as texts with CR LF line ends, and the examples in
# EXAMPLES_FOLDER; UPPER puts their names in upper case, as DOS keeps them,
# and leaves out the build files, whose names DOS cannot hold.
function(pelmoran_zip target zip program program_name)
  cmake_parse_arguments(ZIP "UPPER" "ROOT;README;LICENSE_NAME;EXAMPLES_FOLDER;DOCS_FOLDER" "" ${ARGN})
  set(list ${PROJECT_BINARY_DIR}/${target}.list)
  set(root ${ZIP_ROOT})
  set(lines "raw ${program} ${root}/${program_name}\ncrlf ${ZIP_README} ${root}/README.TXT\n")
  string(APPEND lines "crlf ${PROJECT_SOURCE_DIR}/TROB.TXT ${root}/TROB.TXT\n")
  string(APPEND lines "crlf ${PROJECT_SOURCE_DIR}/LICENSE ${root}/${ZIP_LICENSE_NAME}\n")
  set(sources ${ZIP_README})
  if(ZIP_DOCS_FOLDER)
    file(GLOB docs CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/docs ${PROJECT_SOURCE_DIR}/docs/*.md)
    foreach(doc ${docs})
      string(APPEND lines "crlf ${PROJECT_SOURCE_DIR}/docs/${doc} ${root}/${ZIP_DOCS_FOLDER}/${doc}\n")
      list(APPEND sources ${PROJECT_SOURCE_DIR}/docs/${doc})
    endforeach()
  endif()
  file(GLOB_RECURSE examples CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/examples ${PROJECT_SOURCE_DIR}/examples/*)
  foreach(example ${examples})
    set(name ${example})
    if(ZIP_UPPER)
      if(name MATCHES "(^|/)(Makefile|build[.]ninja)$")
        continue()
      endif()
      string(TOUPPER ${name} name)
    endif()
    string(APPEND lines "raw ${PROJECT_SOURCE_DIR}/examples/${example} ${root}/${ZIP_EXAMPLES_FOLDER}/${name}\n")
    list(APPEND sources ${PROJECT_SOURCE_DIR}/examples/${example})
  endforeach()
  file(WRITE ${list} "${lines}")
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DSTAGE=${PROJECT_BINARY_DIR}/${target}-stage -DOUT=${zip}
            -P ${PROJECT_SOURCE_DIR}/host/zip.cmake
    DEPENDS ${program} ${list} ${sources} ${PROJECT_SOURCE_DIR}/host/zip.cmake ${PROJECT_SOURCE_DIR}/TROB.TXT
            ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "zip: ${zip}")
  set(${target}_zip ${zip} PARENT_SCOPE)
endfunction()
