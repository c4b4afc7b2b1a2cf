// The web host's state: all it keeps between calls, in one object, made new
// when the page lays out a tree for the next run. Every member starts as
// zero, so that the object takes no bytes of the module's data.
#pragma once

#include <cstdint>

#include "host/web/file_table.h"
#include "host/web/handles.h"
#include "host/web/store.h"

struct WebHostState {
  WebStore store;
  WebFiles files;
  WebHandles handles;
  WebEntry console;  // the console's bytes, in the store, grown as a file is
  int32_t draft = 0;  // the draft's entry, plus one; 0 while there is none
  // What the entry point hands in for the run.
  char commandWords[1024];
  uint16_t commandLength = 0;
  bool commandCut = false;  // the page gave more words than commandWords holds
  bool longNames = false;
  bool english = false;
  uint8_t readArea[32 * 1024];
  uint8_t gatherArea[64 * 1024];
};

extern WebHostState WebState;
