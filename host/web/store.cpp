// The web host's store, grown through the module's own memory instructions.
#include "host/web/store.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr uint32_t kPage = 65536;

}  // namespace

// The first byte above the module's own data, which the linker places.
extern "C" uint8_t __heap_base[];

uint8_t* WebStoreTop(const WebStore& store) { return __heap_base + store.used; }

bool WebReserve(const WebStore& store, uint32_t n) {
  const uintptr_t end = reinterpret_cast<uintptr_t>(WebStoreTop(store)) + n;
  const uintptr_t have = __builtin_wasm_memory_size(0) * kPage;
  if (end <= have) return true;
  const uintptr_t pages = (end - have + kPage - 1) / kPage;
  return __builtin_wasm_memory_grow(0, pages) != static_cast<size_t>(-1);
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
