// The one gate to DOS: INT 21h with the general registers in and out.
#pragma once

#include <cstdint>

struct DosRegs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Calls INT 21h with carry set first, since an older DOS may return from an
// unknown function without touching it; returns the carry flag.
inline bool Int21(DosRegs& r) {
  bool carry;
  asm volatile("stc\n\tint $0x21"
               : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
               :
               : "memory");
  return carry;
}

// Every pointer is an offset in the program's one segment.
inline uint16_t Offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }
