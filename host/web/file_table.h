// The web host's file table: every file and folder of the tree, each found
// by its whole name, with the bytes a file holds. A name is the whole path
// from the tree's root, its folders separated by '/'.
#pragma once

#include <cstdint>

#include "host/web/store.h"

// A file or a folder. Its name and a file's bytes stand in the store, in
// the page's bytes or in blocks of their own; a file that grows past its
// room moves to a larger block. Both are given back when the entry is freed,
// and the name when the entry takes another.
struct WebEntry {
  bool used = false;
  bool folder = false;
  bool readOnly = false;
  bool own = false;  // made by createOwn, and not yet replaced or removed
  uint32_t nameLength = 0;
  uint32_t nameRoom = 0;
  const char* name = nullptr;  // not zero-terminated
  uint64_t hash = 0;
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  uint32_t room = 0;
  int32_t nextFree = 0;  // the next entry free to be taken again, plus one; 0 for none
};

// The table, in the store: as many entries as the memory holds, the table
// moving to a block twice as large when it is full. An entry no
// longer used is taken again once it is freed. The index holds the entries
// by their names' hash: each slot an entry's number plus one, or 0. A slot
// outlives its entry's name (a rename, a removal), so a look-up compares the
// name itself; the index is laid anew when half full.
struct WebFiles {
  WebEntry* entries = nullptr;
  int32_t count = 0;  // entries ever made, used or free
  int32_t room = 0;
  int32_t firstFree = 0;  // the first entry free to be taken again, plus one; 0 for none
  int32_t* index = nullptr;
  uint32_t slots = 0;
  uint32_t filled = 0;
};

uint32_t WebNameLength(const char* name);

// The used entry of the name of n bytes, or -1.
int32_t WebFindName(const WebFiles& files, const char* name, uint32_t n);

// What no run replaces or deletes: a folder, a read-only file. -1 is no entry.
bool WebFixed(const WebFiles& files, int32_t i);

// A used entry without a name: a free one, or a new one. -1 when the memory
// cannot grow.
int32_t WebTakeEntry(WebFiles& files, WebStore& store);

// Entry i goes under the name, n bytes that stand in the store in room
// bytes, which are given back with the entry, and lets go of its old name;
// false, with the entry as it was, when the index cannot grow.
bool WebName(WebFiles& files, WebStore& store, int32_t i, const char* name, uint32_t n, uint32_t room);

// Entry i goes under a copy of the name, of n bytes.
bool WebNameCopy(WebFiles& files, WebStore& store, int32_t i, const char* name, uint32_t n);

// A used entry under a copy of the name of n bytes, or -1 when the name is
// empty or the memory cannot grow.
int32_t WebNewEntry(WebFiles& files, WebStore& store, const char* name, uint32_t n);

// Entry i no longer stands under its name; a handle may still hold it.
void WebUnuse(WebFiles& files, int32_t i);

// Entry i, no longer used nor held, may be taken again; its name and bytes
// go back to the store.
void WebFree(WebFiles& files, WebStore& store, int32_t i);

// n bytes written into the entry at the position, the room grown as needed
// and any gap before it filled with zeros; *done is 0 when the memory cannot
// grow so far.
uint16_t WebWriteAt(WebStore& store, WebEntry& e, uint32_t at, const void* buffer, uint32_t n, uint32_t* done);
