// The last I/O status: one failure code shared by every file operation of the
// run, kept until a query takes it.
#pragma once

#include <cstdint>

// Stores a failure; a success (code 0) leaves a waiting failure as it is.
void NoteIo(uint16_t code);

// Returns the waiting code and resets it to 0.
uint16_t IoResult();

// True while a failure waits for its query: the console and the text files
// move nothing then, as the system's services do.
bool IoPending();

// Codes of the failures that the file services find themselves.
constexpr uint16_t kIoNameRefused = 2;   // the host cannot take the name whole
constexpr uint16_t kIoNotOpen = 103;     // the file is not open
constexpr uint16_t kIoShortWrite = 101;  // fewer bytes written than given
