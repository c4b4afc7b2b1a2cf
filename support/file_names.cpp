#include "support/file_names.h"

#include "support/host.h"
#include "support/io_status.h"

bool HostName(const PathStr& name, char (&out)[256]) {
  for (int i = 0; i < name.len; ++i) {
    if (name.text[i] == 0) return false;
    out[i] = static_cast<char>(name.text[i]);
  }
  out[name.len] = 0;
  return true;
}

void EraseFile(const PathStr& name) {
  char host[256];
  if (!HostName(name, host)) {
    NoteIo(kIoNameRefused);
    return;
  }
  NoteIo(Host.remove(host));
}
