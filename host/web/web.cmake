# pelmoran.wasm: the same system code as a WebAssembly module over a tree of
# files in its own memory, built with clang's wasm32 target and wasm-ld, and
# the playground page that runs it: cmake --build build --target web.
# PELMORAN_WEB=AUTO makes it part of the default build of the test suite
# where the compiler, the linker and node (which runs its cases) are there;
# ON requires them; OFF leaves the module out.
find_program(PELMORAN_WEB_CXX NAMES clang++-14 clang++)
find_program(PELMORAN_WEB_LD NAMES wasm-ld-14 wasm-ld)
find_program(PELMORAN_NODE node)
set(web_have OFF)
if(PELMORAN_WEB_CXX AND PELMORAN_WEB_LD AND PELMORAN_NODE)
  execute_process(COMMAND ${PELMORAN_WEB_CXX} --target=wasm32 -print-targets OUTPUT_QUIET ERROR_QUIET
                  RESULT_VARIABLE web_target)
  if(web_target EQUAL 0)
    set(web_have ON)
  endif()
endif()
pelmoran_platform_wanted(web_wanted PELMORAN_WEB ${web_have}
  "clang with the wasm32 target, wasm-ld and node")
set(PELMORAN_WEB_CASES ${web_wanted})
if(NOT web_wanted)
  return()
endif()
set(web_in_default_build "")
if(PELMORAN_TESTS)
  set(web_in_default_build ALL)
endif()

set(web_flags --target=wasm32 -O2 -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fno-use-cxa-atexit -mbulk-memory -nostdlib -nostdinc++ ${PELMORAN_WARNINGS} -I${PROJECT_SOURCE_DIR}
    -isystem ${PROJECT_SOURCE_DIR}/host/freestanding -DPELMORAN_VERSION=\"${PROJECT_VERSION}\")
set(web_sources ${PELMORAN_SYSTEM_SOURCES} ${PELMORAN_CHECK_SOURCES}
    main/options.cpp main/web.cpp host/web/host.cpp host/web/store.cpp host/web/file_table.cpp host/web/walk.cpp
    host/web/handles.cpp host/web/exports.cpp host/web/memory.cpp)
pelmoran_cross_objects(web_objects Web ${PROJECT_BINARY_DIR}/web-objects ${PELMORAN_WEB_CXX} web_flags ${web_sources})
# The host's own objects, whose variables the test web/state-objects lists
# where llvm-readobj can show the module's data segments.
set(PELMORAN_WEB_HOST_OBJECTS ${web_objects})
list(FILTER PELMORAN_WEB_HOST_OBJECTS INCLUDE REGEX "/host_web_[^/]*\\.o$")
find_program(PELMORAN_WEB_READOBJ NAMES llvm-readobj-14 llvm-readobj)

set(web_folder ${PROJECT_BINARY_DIR}/web)
set(web_module ${web_folder}/pelmoran.wasm)
add_custom_command(OUTPUT ${web_module}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_folder}
  COMMAND ${PELMORAN_WEB_LD} --no-entry --gc-sections --strip-all --export=__wasm_call_ctors
          -z stack-size=1048576 -o ${web_module} ${web_objects}
  DEPENDS ${web_objects}
  COMMENT "Web: linking pelmoran.wasm")
# The page beside the module, as a static site serves it: its files, the
# bundled examples (each folder's files but those for make, ninja and awk),
# listed in examples.json, and the guides whose examples it offers.
set(web_copies "")
foreach(file index.html playground.css playground.js editor.js pelmoran.js guide_examples.js worker.js text.js link.js
             texts.js store.js)
  list(APPEND web_copies ${PROJECT_SOURCE_DIR}/web/${file} ${file})
endforeach()
foreach(guide TROB.TXT README.md docs/guide.md)
  list(APPEND web_copies ${PROJECT_SOURCE_DIR}/${guide} guides/${guide})
endforeach()
set(web_examples "")
foreach(example "examples|SITE.TXT|The site|Stranky" "examples/en|SITE.TXT|The site, in English|Stranky anglicky"
                "examples/letters|DOPISY.TXT|The letters|Dopisy")
  string(REPLACE "|" ";" example "${example}")
  list(GET example 0 folder)
  list(GET example 1 script)
  list(GET example 2 title)
  list(GET example 3 title_cs)
  file(GLOB example_files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${PROJECT_SOURCE_DIR}/${folder}
       ${PROJECT_SOURCE_DIR}/${folder}/*)
  list(FILTER example_files EXCLUDE REGEX "^(Makefile|build\\.ninja|.*\\.AWK)$")
  list(SORT example_files)
  set(names "")
  foreach(name ${example_files})
    list(APPEND web_copies ${PROJECT_SOURCE_DIR}/${folder}/${name} ${folder}/${name})
    string(APPEND names "${separator_names}\"${name}\"")
    set(separator_names ",")
  endforeach()
  set(separator_names "")
  string(APPEND web_examples "${separator_examples}\n  {\"title\": \"${title}\", \"titleCs\": \"${title_cs}\", \"folder\": \"${folder}\", \"script\": \"${script}\", \"files\": [${names}]}")
  set(separator_examples ",")
endforeach()
file(CONFIGURE OUTPUT ${web_folder}/examples.json CONTENT "[${web_examples}\n]\n" @ONLY)
set(web_page "")
while(web_copies)
  list(POP_FRONT web_copies from to)
  add_custom_command(OUTPUT ${web_folder}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${web_folder}/${to}
    DEPENDS ${from})
  list(APPEND web_page ${web_folder}/${to})
endwhile()
add_custom_target(web ${web_in_default_build} DEPENDS ${web_module} ${web_page})
