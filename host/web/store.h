// The web host's store: the module's memory above its own data, handed out
// from the top and grown a page at a time, to at most the 4 GiB a module's
// memory holds. Files and tables take blocks of a size class, a power of
// two, and give them back when they move or go, to be taken again for one
// of their class, so that a run that replaces its files needs no more
// memory than its largest files. The page's bytes, written at the top, stay
// where they are until the page lays out the next tree.
#pragma once

#include <cstdint>

// The classes of blocks: 16 bytes to 2 GiB.
constexpr int kWebFirstClass = 4;
constexpr int kWebClasses = 32;

// Zero when nothing is handed out, so that the state the store stands in
// needs no bytes of the module's data.
struct WebStore {
  uint32_t used = 0;     // the bytes handed out from the top
  bool starved = false;  // the memory could not grow for a run's file: the page says so
  // Each class's first free block, whose first bytes point to the next; null for none.
  uint8_t* freeBlocks[kWebClasses] = {};
};

// The first byte not handed out.
uint8_t* WebStoreTop(const WebStore& store);

// Whether n bytes fit from the store's top, the memory grown as far as they need.
bool WebReserve(const WebStore& store, uint32_t n);

// n bytes from the store's top; null, with starved set, when the memory
// cannot grow so far.
uint8_t* WebTake(WebStore& store, uint32_t n);

// A block of at least n bytes, and its room: a free one of its class, else
// one from the top; null, with starved set, when the memory cannot grow so
// far or n is larger than the largest class.
uint8_t* WebTakeBlock(WebStore& store, uint64_t n, uint32_t* room);

// The room bytes at block are free to be taken again, as a block of the
// largest class they hold; fewer than the smallest class are left as they
// are. Null gives nothing.
void WebGive(WebStore& store, uint8_t* block, uint32_t room);
