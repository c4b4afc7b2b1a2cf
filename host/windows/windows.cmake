# pelmoran.exe: the same system code as a native Windows console program
# over KERNEL32 alone, built with Debian's x86-64 mingw-w64 cross compiler:
#   cmake --build build --target windows
# It is part of the default build of the test suite where wine is there to
# run its cases, and otherwise left out, as the DOS program is. The build
# checks that the program imports KERNEL32.DLL and nothing else.
find_program(PELMORAN_WINDOWS_CXX NAMES x86_64-w64-mingw32-g++)
find_program(PELMORAN_WINDOWS_OBJDUMP NAMES x86_64-w64-mingw32-objdump)
find_program(PELMORAN_WINE NAMES wine)
set(PELMORAN_WINDOWS_RUNNER OFF)
if(PELMORAN_WINDOWS_CXX AND PELMORAN_WINDOWS_OBJDUMP AND PELMORAN_WINE)
  set(PELMORAN_WINDOWS_RUNNER ON)
endif()
set(windows_in_default_build "")
if(PELMORAN_TESTS AND PELMORAN_WINDOWS_RUNNER)
  set(windows_in_default_build ALL)
endif()

# No -fdata-sections: with it the compiler puts zeroed statics into the data
# section of the file, and the checker's tables would weigh 2 MB there.
set(windows_flags -Os -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
    -fno-unwind-tables -fno-threadsafe-statics -fno-use-cxa-atexit -fno-stack-protector -mno-stack-arg-probe
    -ffunction-sections ${PELMORAN_WARNINGS} -I${PROJECT_SOURCE_DIR}
    -DPELMORAN_VERSION=\"${PROJECT_VERSION}\")

set(windows_sources ${PELMORAN_SYSTEM_SOURCES} check/checker.cpp check/earlier_targets.cpp check/findings.cpp
    check/template_check.cpp check/template_scan.cpp
    main/options.cpp main/windows.cpp host/windows/host.cpp host/memory.cpp)
set(windows_objects "")
foreach(source ${windows_sources})
  string(REPLACE "/" "_" object ${source})
  set(object ${PROJECT_BINARY_DIR}/windows/${object}.o)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/windows
    COMMAND ${PELMORAN_WINDOWS_CXX} ${windows_flags} -MD -MF ${object}.d -c ${PROJECT_SOURCE_DIR}/${source} -o ${object}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    DEPFILE ${object}.d
    COMMENT "Windows: ${source}"
    VERBATIM)
  list(APPEND windows_objects ${object})
endforeach()

# Linked in windows/ and copied up: a dependency on build/pelmoran.exe would
# be taken for one on the POSIX program's target.
set(windows_exe ${PROJECT_BINARY_DIR}/windows/pelmoran.exe)
add_custom_command(OUTPUT ${windows_exe}
  COMMAND ${PELMORAN_WINDOWS_CXX} -nostdlib -nostartfiles -static -s -Wl,--gc-sections -Wl,-e,Entry
          -Wl,--subsystem,console -o ${windows_exe} ${windows_objects} -lkernel32 -lgcc
  COMMAND ${CMAKE_COMMAND} -DEXE=${windows_exe} -DOBJDUMP=${PELMORAN_WINDOWS_OBJDUMP}
          -P ${PROJECT_SOURCE_DIR}/host/windows/check_imports.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${windows_exe} ${PROJECT_BINARY_DIR}
  DEPENDS ${windows_objects} ${PROJECT_SOURCE_DIR}/host/windows/check_imports.cmake
  COMMENT "Windows: linking pelmoran.exe")
add_custom_target(windows ${windows_in_default_build} DEPENDS ${windows_exe})
