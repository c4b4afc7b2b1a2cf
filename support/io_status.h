// What the system's file and console services keep between calls: the last
// I/O status, one failure code shared by every file operation and kept until
// a query takes it, and the console's progress dots held back, with the
// host the services reach the system through. A run and a check each keep one
// in their state, made new holding the host their entry point chose, and hand
// it to every service they call.
#pragma once

#include <cstdint>

#include "host/host.h"

struct IoState {
  const HostTable* host = nullptr;
  uint16_t status = 0;      // set when an operation fails; read and cleared by IoResult
  uint16_t heldDots = 0;    // progress dots not yet written
  uint32_t lastWrite = 0;   // the host's clock when the console was last written
  bool quiet = false;       // the console tells errors alone: no progress, no notes
};

// Stores a failure; a success (code 0) leaves a waiting failure as it is.
inline void NoteIo(IoState& io, uint16_t code) {
  if (code != 0) io.status = code;
}

// Returns the waiting code and resets it to 0.
inline uint16_t IoResult(IoState& io) {
  const uint16_t code = io.status;
  io.status = 0;
  return code;
}

// True while a failure waits for its query: the console and the text files
// move nothing then, as the system's services do.
inline bool IoPending(const IoState& io) { return io.status != 0; }

// Codes of the failures that the file services find themselves.
constexpr uint16_t kIoNameRefused = 2;   // the host cannot take the name whole
constexpr uint16_t kIoNotOpen = 103;     // the file is not open
constexpr uint16_t kIoShortWrite = 101;  // fewer bytes written than given
