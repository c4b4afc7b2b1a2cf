#include "support/io_status.h"

namespace {

uint16_t IoStatus = 0;  // set when an operation fails; read and cleared by IoResult

}  // namespace

void NoteIo(uint16_t code) {
  if (code != 0) IoStatus = code;
}

uint16_t IoResult() {
  uint16_t code = IoStatus;
  IoStatus = 0;
  return code;
}

bool IoPending() { return IoStatus != 0; }
