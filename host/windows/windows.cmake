# pelmoran.exe: the same system code as a native Windows console program
# over KERNEL32 alone, built with Debian's x86-64 mingw-w64 cross compiler:
#   cmake --build build --target windows
# PELMORAN_WINDOWS=AUTO makes it part of the default build of the test suite
# where wine is there to run its cases, as the DOS program is; ON requires
# the cross compiler and wine, OFF leaves the program out. The build checks
# that the program imports KERNEL32.DLL and nothing else.
find_program(PELMORAN_WINDOWS_CXX NAMES x86_64-w64-mingw32-g++)
find_program(PELMORAN_WINDOWS_OBJDUMP NAMES x86_64-w64-mingw32-objdump)
find_program(PELMORAN_WINE NAMES wine)
set(windows_have OFF)
if(PELMORAN_WINDOWS_CXX AND PELMORAN_WINDOWS_OBJDUMP AND PELMORAN_WINE)
  set(windows_have ON)
endif()
pelmoran_platform_wanted(PELMORAN_WINDOWS_CASES PELMORAN_WINDOWS ${windows_have}
  "the x86-64 mingw-w64 cross compiler and objdump with wine")
if(PELMORAN_WINDOWS STREQUAL "OFF")
  return()
endif()
set(windows_in_default_build "")
if(PELMORAN_TESTS AND PELMORAN_WINDOWS_CASES)
  set(windows_in_default_build ALL)
endif()

# No -fdata-sections: with it the compiler puts zeroed statics into the data
# section of the file, and the checker's tables would weigh 2 MB there.
set(windows_flags -Os -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
    -fno-unwind-tables -fno-threadsafe-statics -fno-use-cxa-atexit -fno-stack-protector -mno-stack-arg-probe
    -ffunction-sections ${PELMORAN_WARNINGS} -I${PROJECT_SOURCE_DIR}
    -DPELMORAN_VERSION=\"${PROJECT_VERSION}\")

set(windows_sources ${PELMORAN_SYSTEM_SOURCES} ${PELMORAN_CHECK_SOURCES}
    main/options.cpp main/windows.cpp host/windows/host.cpp host/windows/system.cpp host/windows/identity.cpp
    host/windows/own_files.cpp host/windows/move.cpp host/windows/draft.cpp host/windows/directory_lock.cpp
    host/memory.cpp)
pelmoran_cross_objects(windows_objects Windows ${PROJECT_BINARY_DIR}/windows ${PELMORAN_WINDOWS_CXX} windows_flags
                       ${windows_sources})
# The host's own objects, whose variables the test windows/state-objects lists.
set(PELMORAN_WINDOWS_HOST_OBJECTS ${windows_objects})
list(FILTER PELMORAN_WINDOWS_HOST_OBJECTS INCLUDE REGEX "/host_windows_[^/]*\\.o$")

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
# The zip for Windows users: in a folder of its own, the program, its readme,
# the guides and the licence, the examples.
pelmoran_zip(windows_package ${PROJECT_BINARY_DIR}/pelmoran-${PROJECT_VERSION}-windows.zip ${windows_exe} pelmoran.exe
  ROOT pelmoran-${PROJECT_VERSION}-windows README ${PROJECT_SOURCE_DIR}/packaging/windows/README.TXT
  LICENSE_NAME LICENSE.TXT EXAMPLES_FOLDER examples DOCS_FOLDER docs)
add_custom_target(windows ${windows_in_default_build} DEPENDS ${windows_exe} ${windows_package_zip})
