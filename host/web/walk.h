// The walk of a name through the web host's tree, as the POSIX kernel walks
// a path, so that every spelling of a name reaches what it reaches there:
// an empty part (a repeated slash) and "." stay in the folder, ".." goes up
// to the one above, and every part before the last must be a folder. The
// tree is the whole file system, its root the current folder: a name from
// the root ("/A.TXT") begins there, and the root's ".." is the root.
#pragma once

#include <cstdint>

#include "host/web/file_table.h"

// Where the walk ended.
struct WebPlace {
  bool root = false;         // the name reaches the tree's root itself
  bool folderNamed = false;  // the name ends with a slash: it names a folder
  int32_t entry = -1;        // what stands there; -1 for nothing, and for the root
  int32_t folder = -1;       // the folder the last part stands in; -1 for the root
  // The name from the root as the table keeps it, the last part from lastAt.
  char name[256];
  uint32_t length = 0;
  uint32_t lastAt = 0;
};

// The walk of the name's n bytes: 0, or kHostPathNotFound when the name is
// empty or too long, a part is longer than a name may be, or a folder on the
// way is missing or no folder; a name that ends with a slash is no folder
// where it reaches a file.
uint16_t WebWalk(const WebFiles& files, const char* name, uint32_t n, WebPlace* place);

// Whether the walk reached something: the root, or an entry.
bool WebReached(const WebPlace& place);
