# PELMORAN.COM: the same system code as a real-mode DOS program, built with
# g++ -m16 and GNU ld into a flat .COM image: cmake --build build --target dos.
# PELMORAN_DOS=AUTO makes it part of the default build of the test suite
# where one of its runners is there: DOSBox (normal mode), or node with the
# emulator package installed into the build folder (long-name mode):
#   npm install --prefix build/dos-emulator emulators@8.4.2
# ON requires the toolchain and a runner; OFF leaves the program out.
find_program(PELMORAN_DOSBOX dosbox)
find_program(PELMORAN_NODE node)
find_program(PELMORAN_DOS_CXX NAMES g++)
find_program(PELMORAN_DOS_LD NAMES ld)
find_program(PELMORAN_DOS_OBJCOPY NAMES objcopy)
set(dos_emulator OFF)
if(PELMORAN_NODE AND EXISTS ${PROJECT_BINARY_DIR}/dos-emulator/node_modules/emulators/dist/emulators.js)
  set(dos_emulator ON)
endif()
set(dos_have OFF)
if(PELMORAN_DOS_CXX AND PELMORAN_DOS_LD AND PELMORAN_DOS_OBJCOPY AND (PELMORAN_DOSBOX OR dos_emulator))
  set(dos_have ON)
endif()
pelmoran_platform_wanted(dos_wanted PELMORAN_DOS ${dos_have}
  "the DOS toolchain (g++, ld, objcopy) with a runner (dosbox, or the emulator package in build/dos-emulator)")
# The cases that run, by mode; read by the test suite.
set(PELMORAN_DOS_NORMAL_CASES OFF)
set(PELMORAN_DOS_LFN_CASES OFF)
if(dos_wanted AND PELMORAN_DOSBOX)
  set(PELMORAN_DOS_NORMAL_CASES ON)
endif()
if(dos_wanted AND dos_emulator)
  set(PELMORAN_DOS_LFN_CASES ON)
endif()
if(PELMORAN_DOS STREQUAL "OFF")
  return()
endif()
set(dos_in_default_build "")
if(PELMORAN_TESTS AND dos_wanted)
  set(dos_in_default_build ALL)
endif()

# The first three arguments of every call go in registers (-mregparm=3): the
# program passes its state by reference everywhere, and the smaller calls
# leave the stack its room in the one segment. The memory routines the
# compiler calls are built with the same flags.
set(dos_flags -m16 -march=i386 -Os -std=c++20 -ffreestanding -fno-exceptions -fno-rtti
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pie -fno-pic -fno-stack-protector
    -fcf-protection=none -fno-threadsafe-statics -fno-use-cxa-atexit -fno-delete-null-pointer-checks
    -fno-jump-tables -mno-sse -mno-mmx -mno-80387 -mpreferred-stack-boundary=2 -ffunction-sections
    -fdata-sections -mregparm=3 -nostdlib -nostdinc++ ${PELMORAN_WARNINGS} -I${PROJECT_SOURCE_DIR}
    -isystem ${PROJECT_SOURCE_DIR}/host/freestanding)

# No target is kept unchanged on DOS, which compares none.
set(dos_sources ${PELMORAN_SYSTEM_SOURCES} main/dos.cpp host/dos/host.cpp host/memory.cpp)
list(REMOVE_ITEM dos_sources support/same_bytes.cpp)
list(APPEND dos_sources support/same_bytes_none.cpp)
pelmoran_cross_objects(dos_objects DOS ${PROJECT_BINARY_DIR}/dos ${PELMORAN_DOS_CXX} dos_flags ${dos_sources})
# The host's own objects, whose variables the test dos/state-objects lists.
set(PELMORAN_DOS_HOST_OBJECTS ${dos_objects})
list(FILTER PELMORAN_DOS_HOST_OBJECTS INCLUDE REGEX "/host_dos_[^/]*\\.o$")

set(dos_script ${PROJECT_SOURCE_DIR}/main/dos.ld)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/PELMORAN.COM
  COMMAND ${PELMORAN_DOS_LD} -m elf_i386 -nostdlib -static --gc-sections --no-warn-rwx-segments -T ${dos_script}
          -Map=${PROJECT_BINARY_DIR}/dos/PELMORAN.map -o ${PROJECT_BINARY_DIR}/dos/PELMORAN.elf ${dos_objects}
  COMMAND ${PELMORAN_DOS_OBJCOPY} -O binary ${PROJECT_BINARY_DIR}/dos/PELMORAN.elf ${PROJECT_BINARY_DIR}/PELMORAN.COM
  COMMAND ${CMAKE_COMMAND} -DIMAGE=${PROJECT_BINARY_DIR}/PELMORAN.COM -DELF=${PROJECT_BINARY_DIR}/dos/PELMORAN.elf
          -P ${PROJECT_SOURCE_DIR}/host/dos/report_size.cmake
  DEPENDS ${dos_objects} ${dos_script}
  COMMENT "DOS: linking PELMORAN.COM")
# LOADER.COM, a test tool: starts PELMORAN.COM in too small a memory block.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/LOADER.COM
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/dos
  COMMAND ${PELMORAN_DOS_CXX} -m16 -c ${PROJECT_SOURCE_DIR}/tests/dos/loader.S -o ${PROJECT_BINARY_DIR}/dos/loader.o
  COMMAND ${PELMORAN_DOS_LD} -m elf_i386 -nostdlib -static --no-warn-rwx-segments -T ${dos_script}
          -o ${PROJECT_BINARY_DIR}/dos/LOADER.elf ${PROJECT_BINARY_DIR}/dos/loader.o
  COMMAND ${PELMORAN_DOS_OBJCOPY} -O binary ${PROJECT_BINARY_DIR}/dos/LOADER.elf ${PROJECT_BINARY_DIR}/LOADER.COM
  DEPENDS ${PROJECT_SOURCE_DIR}/tests/dos/loader.S ${dos_script}
  COMMENT "DOS: LOADER.COM")
# The zip a DOS user takes: in the folder PELMORAN, the program, its readme,
# its guide and licence, the examples.
pelmoran_zip(dos_package ${PROJECT_BINARY_DIR}/pelmoran-${PROJECT_VERSION}-dos.zip ${PROJECT_BINARY_DIR}/PELMORAN.COM
  PELMORAN.COM UPPER ROOT PELMORAN README ${PROJECT_SOURCE_DIR}/packaging/dos/README.TXT LICENSE_NAME LICENSE.TXT
  EXAMPLES_FOLDER EXAMPLES)
add_custom_target(dos ${dos_in_default_build}
  DEPENDS ${PROJECT_BINARY_DIR}/PELMORAN.COM ${PROJECT_BINARY_DIR}/LOADER.COM ${dos_package_zip})
