// The web host's store: the module's memory above its own data, handed out
// from the top and grown a page at a time. Nothing handed out is taken back
// until the page lays out the next tree; bytes the page writes at the top
// stay where they are.
#pragma once

#include <cstdint>

// Zero when nothing is handed out, so that the state the store stands in
// needs no bytes of the module's data.
struct WebStore {
  uint32_t used = 0;     // the bytes handed out
  bool starved = false;  // the memory could not grow for a run's file: the page says so
};

// The first byte not handed out.
uint8_t* WebStoreTop(const WebStore& store);

// Whether n bytes fit from the store's top, the memory grown as far as they need.
bool WebReserve(const WebStore& store, uint32_t n);

// n bytes from the store's top; null, with starved set, when the memory
// cannot grow so far.
uint8_t* WebTake(WebStore& store, uint32_t n);
