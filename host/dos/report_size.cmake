# Prints the size of the image and of everything the segment must hold.
file(SIZE ${IMAGE} image)
execute_process(COMMAND nm ${ELF} OUTPUT_VARIABLE symbols)
string(REGEX MATCH "([0-9a-f]+) [A-Za-z] __bss_end" match "${symbols}")
math(EXPR top "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
math(EXPR stack "65534 - ${top}")
message(STATUS "PELMORAN.COM: ${image} bytes of image; code, data and bss end at ${top}, leaving ${stack} bytes of stack in the 64 KB segment")
