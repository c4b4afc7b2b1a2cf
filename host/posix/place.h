// Where a target's name leads, as the walk through the kernel found it, and
// the names the host makes beside a target.
#pragma once

#include <limits.h>
#include <sys/stat.h>

#include <cstddef>

// The folder the name's last part stands in, held open, that part, and what
// stands there.
struct PosixPlace {
  bool held = false;  // folder is a descriptor the walk holds, not the current folder
  int folder = 0;
  char last[NAME_MAX + 1];
  bool kernelsLink = false;  // the last part is one of the kernel's own links
  bool othersLink = false;   // the walk was refused at another user's link in a shared folder
  bool exists = false;
  struct stat st;
  bool folderKnown = false;  // folderStat is asked for when it is needed
  struct stat folderStat;
};

// A name beside a target: ".pelmoran-" and six letters.
constexpr size_t kPosixBesideName = sizeof ".pelmoran-XXXXXX";
