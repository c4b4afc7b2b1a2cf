// The web host's handles, numbered after the standard ones.
#include "host/web/handles.h"

#include <cstdint>

namespace {

// Hands out the lowest free slot of a fixed table as a handle, the slot's index plus 3, which
// keeps 0 to 2 for the standard handles.
constexpr HostHandle kFirstHandle = 3;

}  // namespace

HostHandle WebAttach(WebHandles& handles, int32_t entry) {
  for (int i = 0; i < WebHandles::kCount; ++i) {
    if (handles.slots[i].open) continue;
    handles.slots[i] = {true, entry, 0};
    return static_cast<HostHandle>(i + kFirstHandle);
  }
  return -1;
}

WebHandle* WebHandleOf(WebHandles& handles, HostHandle h) {
  // Handle 1 gives -2 and so null, never a slot.
  const int i = h - kFirstHandle;
  if (i < 0 || i >= WebHandles::kCount || !handles.slots[i].open) return nullptr;
  return &handles.slots[i];
}

bool WebHeld(const WebHandles& handles, int32_t entry) {
  for (const WebHandle& h : handles.slots)
    if (h.open && h.entry == entry) return true;
  return false;
}
