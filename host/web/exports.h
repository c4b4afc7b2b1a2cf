// The web host's calls for the page: it lays a tree out before a run and
// reads every entry and the console back after it. The run itself is
// pelmoran_run, the web program's entry point.
#pragma once

#include <cstdint>

// What pelmoran_put answers.
constexpr int kPut = 0;
constexpr int kPutNoRoom = 1;     // the memory cannot grow so far
constexpr int kPutBadName = 2;    // empty, or with a zero byte
constexpr int kPutNameTaken = 3;  // a file or a folder of that name was put before

extern "C" {

// The next tree begins: every entry goes, and the store is handed out again
// from its first byte.
void pelmoran_reset();

// Room at the top of the module's store for n bytes that the page writes and
// the next call takes; null when the memory cannot grow so far.
uint8_t* pelmoran_room(uint32_t n);

// A file, or a folder, whose name (nameLength bytes) and bytes the page wrote
// into the room; both stay where they are.
int pelmoran_put(uint32_t nameLength, uint32_t size, int folder, int readOnly);

// Whether the last run's memory could not grow for a file it wrote.
int pelmoran_starved();

// The entries ever made, used or free, and each one's facts by its number.
int pelmoran_entries();
int pelmoran_used(int i);
int pelmoran_folder(int i);
int pelmoran_read_only(int i);
const char* pelmoran_name(int i);  // not zero-terminated
int pelmoran_name_length(int i);
const uint8_t* pelmoran_bytes(int i);
uint32_t pelmoran_size(int i);

// What the last run wrote on the console.
const uint8_t* pelmoran_console();
uint32_t pelmoran_console_size();
}
