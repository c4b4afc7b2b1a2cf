// The web host's walk, one part of the name at a time.
#include "host/web/walk.h"

#include <cstdint>

#include "host/host.h"

namespace {

constexpr uint32_t kLongestPart = 255;

// The walk is in the folder the name so far reaches, and goes up from it.
void GoUp(const WebFiles& files, WebPlace* place) {
  uint32_t n = place->length;
  while (n > 0 && place->name[n - 1] != '/') --n;
  place->length = n == 0 ? 0 : n - 1;
  place->entry = place->length == 0 ? -1 : WebFindName(files, place->name, place->length);
}

bool IsFolder(const WebFiles& files, int32_t i) { return i >= 0 && files.entries[i].folder; }

}  // namespace

uint16_t WebWalk(const WebFiles& files, const char* name, uint32_t n, WebPlace* place) {
  *place = WebPlace{};
  if (n == 0 || n >= sizeof place->name) return kHostPathNotFound;
  place->folderNamed = name[n - 1] == '/';
  uint32_t at = 0;
  while (at < n && name[at] == '/') ++at;
  if (at == n) return kHostPathNotFound;
  for (;;) {
    uint32_t end = at;
    while (end < n && name[end] != '/') ++end;
    uint32_t next = end;
    while (next < n && name[next] == '/') ++next;
    const bool last = next == n;
    const uint32_t part = end - at;
    if (part > kLongestPart) return kHostPathNotFound;
    // The walk stands in a folder: the one the name so far reaches.
    const int32_t folder = place->entry;
    if (part == 2 && name[at] == '.' && name[at + 1] == '.') {
      GoUp(files, place);
    } else if (part != 1 || name[at] != '.') {
      const uint32_t from = place->length == 0 ? 0 : place->length + 1;
      if (from != 0) place->name[place->length] = '/';
      __builtin_memcpy(place->name + from, name + at, part);
      place->length = from + part;
      place->entry = WebFindName(files, place->name, place->length);
      if (last) {
        place->folder = folder;
        place->lastAt = from;
        if (place->folderNamed && place->entry >= 0 && !IsFolder(files, place->entry)) return kHostPathNotFound;
        return 0;
      }
      if (!IsFolder(files, place->entry)) return kHostPathNotFound;
    }
    if (last) {
      // "." or "..": the name reaches the folder the walk stands in.
      place->root = place->entry < 0;
      if (!place->root) {
        uint32_t slash = place->length;
        while (slash > 0 && place->name[slash - 1] != '/') --slash;
        place->lastAt = slash;
        place->folder = slash == 0 ? -1 : WebFindName(files, place->name, slash - 1);
      }
      return 0;
    }
    at = next;
  }
}

bool WebReached(const WebPlace& place) { return place.root || place.entry >= 0; }
