// The web host's store, grown through the module's own memory instructions.
#include "host/web/store.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr uint64_t kPage = 65536;
constexpr uint64_t kMemoryLimit = uint64_t{1} << 32;
// Every block starts at a multiple of this, as the tables in them want; the
// page's bytes at the top need not.
constexpr uint32_t kAlignment = 8;

// The class of the smallest block that holds n bytes.
int ClassHolding(uint64_t n) {
  int c = kWebFirstClass;
  while (c < kWebClasses && (uint64_t{1} << c) < n) ++c;
  return c;
}

// The class of the largest block that room bytes hold.
int ClassHeldBy(uint32_t room) { return 31 - __builtin_clz(room); }

uint8_t* NextFree(const uint8_t* block) {
  uint8_t* next = nullptr;
  __builtin_memcpy(&next, block, sizeof next);
  return next;
}

}  // namespace

// The first byte above the module's own data, which the linker places.
extern "C" uint8_t __heap_base[];

uint8_t* WebStoreTop(const WebStore& store) { return __heap_base + store.used; }

// Reckoned in 64 bits: in the module's 32, a top near the memory's end and
// a large n would wrap around to a small address and seem to fit.
bool WebReserve(const WebStore& store, uint32_t n) {
  const uint64_t end = uint64_t{reinterpret_cast<uintptr_t>(__heap_base)} + store.used + n;
  const uint64_t have = uint64_t{__builtin_wasm_memory_size(0)} * kPage;
  if (end <= have) return true;
  if (end > kMemoryLimit) return false;
  const uint64_t pages = (end - have + kPage - 1) / kPage;
  return __builtin_wasm_memory_grow(0, static_cast<size_t>(pages)) != static_cast<size_t>(-1);
}

uint8_t* WebTake(WebStore& store, uint32_t n) {
  if (!WebReserve(store, n)) {
    store.starved = true;
    return nullptr;
  }
  uint8_t* taken = WebStoreTop(store);
  store.used += n;
  return taken;
}

uint8_t* WebTakeBlock(WebStore& store, uint64_t n, uint32_t* room) {
  const int c = ClassHolding(n);
  if (c >= kWebClasses) {
    store.starved = true;
    return nullptr;
  }
  *room = uint32_t{1} << c;
  uint8_t* block = store.freeBlocks[c];
  if (block == nullptr) {
    const uint32_t pad = -reinterpret_cast<uintptr_t>(WebStoreTop(store)) & (kAlignment - 1);
    block = WebTake(store, pad + *room);
    return block == nullptr ? nullptr : block + pad;
  }
  store.freeBlocks[c] = NextFree(block);
  return block;
}

void WebGive(WebStore& store, uint8_t* block, uint32_t room) {
  const uint32_t pad = -reinterpret_cast<uintptr_t>(block) & (kAlignment - 1);
  if (block == nullptr || room < pad + (uint32_t{1} << kWebFirstClass)) return;
  block += pad;
  const int c = ClassHeldBy(room - pad);
  __builtin_memcpy(block, &store.freeBlocks[c], sizeof(uint8_t*));
  store.freeBlocks[c] = block;
}
