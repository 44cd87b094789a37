/*
 * Ends on a failure the caller cannot recover from: throws the standard exception when exceptions
 * are built in, otherwise prints the reason and aborts.
 */
#include "sim/failure.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace sim {

void FailOutOfMemory() {
#if defined(__cpp_exceptions)
  throw std::bad_alloc();
#else
  std::fputs("quillane: out of memory\n", stderr);
  std::abort();
#endif
}

void FailLength(const char* what) {
#if defined(__cpp_exceptions)
  throw std::length_error(what);
#else
  std::fprintf(stderr, "quillane: %s\n", what);
  std::abort();
#endif
}

}  // namespace sim
