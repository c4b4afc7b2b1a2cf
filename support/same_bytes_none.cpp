// The compare of an output with its target where no host compares them
// (the DOS program, which keeps no target unchanged): no output is the same.
#include "support/byte_file.h"

bool ByteSameAs(const HostTable&, const ByteFile&, const char*, uint8_t*, uint32_t) { return false; }
