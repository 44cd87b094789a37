// Failures the host cannot go on from: memory is gone, or a count is past
// what the records can hold. Where the build has exceptions they are thrown
// as the standard library's (std::bad_alloc, std::length_error), which a
// caller may catch. A build without exceptions (the browser's) ends the
// program with the reason on standard error, as its operator new does when
// memory runs out.
#pragma once

#include <new>

namespace sim {

[[noreturn]] void FailOutOfMemory();
[[noreturn]] void FailLength(const char* what);

// Runs make; false when memory ran out in it (std::bad_alloc), for a host
// call that answers out of memory then. In a build without exceptions it
// is always true: memory running out ends the program there.
template <class Make>
bool MadeInMemory(Make&& make) {
#if defined(__cpp_exceptions)
  try {
    make();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
#else
  make();
  return true;
#endif
}

}  // namespace sim
