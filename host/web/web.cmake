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
    main/options.cpp main/web.cpp host/web/host.cpp host/web/memory.cpp)
pelmoran_cross_objects(web_objects Web ${PROJECT_BINARY_DIR}/web-objects ${PELMORAN_WEB_CXX} web_flags ${web_sources})

set(web_folder ${PROJECT_BINARY_DIR}/web)
set(web_module ${web_folder}/pelmoran.wasm)
add_custom_command(OUTPUT ${web_module}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_folder}
  COMMAND ${PELMORAN_WEB_LD} --no-entry --gc-sections --strip-all --export=__wasm_call_ctors
          -z stack-size=1048576 -o ${web_module} ${web_objects}
  DEPENDS ${web_objects}
  COMMENT "Web: linking pelmoran.wasm")
# The page beside the module, as a static site serves it.
set(web_page_files pelmoran.js)
set(web_page "")
foreach(file ${web_page_files})
  add_custom_command(OUTPUT ${web_folder}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file} ${web_folder}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${file})
  list(APPEND web_page ${web_folder}/${file})
endforeach()
add_custom_target(web ${web_in_default_build} DEPENDS ${web_module} ${web_page})
