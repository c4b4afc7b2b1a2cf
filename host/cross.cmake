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
