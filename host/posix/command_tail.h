// The command line, joined into the command tail the system's services hand
// a program.
#pragma once

#include <cstdint>

// Joins the words after the program's name, once at start-up.
void PosixJoinWords(int argc, char** argv);

uint16_t PosixCommandTail(const char** text, uint32_t* length, bool* cut);
const char* PosixWordWithBlank();
