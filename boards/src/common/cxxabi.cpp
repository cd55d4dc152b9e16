// What C++ code needs from a runtime library when linked without one: the global
// allocation functions, the pure-virtual trap and the guards of function-local statics.
// Programs are built without exceptions, so an allocation that fails cannot throw: the
// program ends as by abort() instead of going on with a null pointer that the compiler
// assumes cannot occur.
#include <stdlib.h>

using size_t = decltype(sizeof(0));

void *operator new(size_t size) {
  void *block = malloc(size ? size : 1);
  if (!block) abort();
  return block;
}

void *operator new[](size_t size) { return operator new(size); }

void operator delete(void *block) noexcept { free(block); }
void operator delete[](void *block) noexcept { free(block); }
void operator delete(void *block, size_t) noexcept { free(block); }
void operator delete[](void *block, size_t) noexcept { free(block); }

extern "C" {

void __cxa_pure_virtual() { abort(); }
void __cxa_deleted_virtual() { abort(); }

// The guard's first byte is set once the object is built (the compiler's inline fast path
// tests it); the second marks a construction under way. The board runs one thread, so a
// guard found under way means the initialiser has re-entered itself, which the language
// leaves undefined: stop rather than return a half-built object.
int __cxa_guard_acquire(unsigned char *guard) {
  if (guard[0]) return 0;
  if (guard[1]) abort();
  guard[1] = 1;
  return 1;
}

void __cxa_guard_release(unsigned char *guard) {
  guard[1] = 0;
  guard[0] = 1;
}

void __cxa_guard_abort(unsigned char *guard) { guard[1] = 0; }

}  // extern "C"
