// The least a program can do to write N small files, a reference for the
// per-command cases: for each file only open, write and close (G1.TXT to
// GN.TXT, each holding its number), or with "rename" a temporary file
// written the same way and renamed over its target. No checks, no log.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int n = atoi(argv[1]);
  const bool rename = argc > 2 && strcmp(argv[2], "rename") == 0;
  char name[32], temp[32], text[16];
  for (int i = 1; i <= n; ++i) {
    snprintf(name, sizeof name, "G%d.TXT", i);
    snprintf(temp, sizeof temp, "G%d.TMP", i);
    const int length = snprintf(text, sizeof text, "%d", i);
    const int fd = open(rename ? temp : name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, text, length) != length || close(fd) != 0) return 1;
    if (rename && ::rename(temp, name) != 0) return 1;
  }
  return 0;
}
