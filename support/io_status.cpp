#include "support/io_status.h"

uint16_t IoStatus = 0;

void NoteIo(uint16_t code) {
  if (code != 0) IoStatus = code;
}

uint16_t IoResult() {
  uint16_t code = IoStatus;
  IoStatus = 0;
  return code;
}
