// The permission bits of the files the host makes.
#pragma once

#include <sys/stat.h>

// What a file made for the user gets before the umask: read and write for
// all. A default ACL of its folder takes the umask's place.
constexpr mode_t kPosixNewFileBits = 0666;

// What a file of the tool's own gets while nobody else is to read it (a
// draft, a copy beside a target, the private log): its owner's alone.
constexpr mode_t kPosixPrivateBits = S_IRUSR | S_IWUSR;

// The bits a file gets when it is made anew: kPosixNewFileBits under the umask.
mode_t PosixNewFileMode();
