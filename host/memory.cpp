// The memory routines that the compiler calls for blocks of variable size,
// for the hosts without a C runtime (DOS and Windows), in string
// instructions, so that the compiler cannot turn them back into calls to
// themselves. ES equals DS in a .COM program, as in a flat one.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, size_t n) {
  void* result = destination;
  asm volatile("cld\n\trep movsb" : "+D"(destination), "+S"(source), "+c"(n) : : "memory");
  return result;
}

void* memmove(void* destination, const void* source, size_t n) {
  void* result = destination;
  if (destination <= source) {
    asm volatile("cld\n\trep movsb" : "+D"(destination), "+S"(source), "+c"(n) : : "memory");
  } else {
    char* to = static_cast<char*>(destination) + n - 1;
    const char* from = static_cast<const char*>(source) + n - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
  }
  return result;
}

void* memset(void* destination, int c, size_t n) {
  void* result = destination;
  asm volatile("cld\n\trep stosb" : "+D"(destination), "+c"(n) : "a"(c) : "memory");
  return result;
}

int memcmp(const void* a, const void* b, size_t n) {
  if (n == 0) return 0;
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  asm volatile("cld\n\trepe cmpsb" : "+S"(x), "+D"(y), "+c"(n) : : "memory", "cc");
  return static_cast<int>(x[-1]) - static_cast<int>(y[-1]);
}

void* memchr(const void* s, int c, size_t n) {
  if (n == 0) return nullptr;
  const unsigned char* p = static_cast<const unsigned char*>(s);
  asm volatile("cld\n\trepne scasb" : "+D"(p), "+c"(n) : "a"(c) : "memory", "cc");
  return p[-1] == static_cast<unsigned char>(c) ? const_cast<unsigned char*>(p - 1) : nullptr;
}
}
