#include "support/file_names.h"

#include "support/io_status.h"

bool HostName(const PathStr& name, char (&out)[256]) {
  for (int i = 0; i < name.len; ++i) {
    if (name.text[i] == 0) return false;
    out[i] = static_cast<char>(name.text[i]);
  }
  out[name.len] = 0;
  return true;
}

bool OpenByName(const PathStr& name, uint16_t (*how)(const char*, HostHandle*), HostHandle& handle) {
  char host[256];
  if (!HostName(name, host)) {
    NoteIo(kIoNameRefused);
    return false;
  }
  uint16_t code = how(host, &handle);
  NoteIo(code);
  return code == 0;
}

void EraseOwnFile(const PathStr& name) {
  char host[256];
  if (!HostName(name, host)) {
    NoteIo(kIoNameRefused);
    return;
  }
  NoteIo(Host.removeOwn(host));
}
