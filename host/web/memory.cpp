// The memory routines that the compiler calls, for the web program, which has
// no C runtime: with the bulk-memory instructions the compiler moves and
// fills blocks itself, and never calls back into these.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, size_t n) {
  __builtin_memcpy(destination, source, n);
  return destination;
}

void* memmove(void* destination, const void* source, size_t n) {
  __builtin_memmove(destination, source, n);
  return destination;
}

void* memset(void* destination, int c, size_t n) {
  __builtin_memset(destination, c, n);
  return destination;
}

int memcmp(const void* a, const void* b, size_t n) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return static_cast<int>(x[i]) - static_cast<int>(y[i]);
  return 0;
}

void* memchr(const void* bytes, int c, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < n; ++i)
    if (p[i] == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p + i);
  return nullptr;
}
}
