// Failures the host cannot go on from: memory is gone, or a count is past
// what the records can hold. Where the build has exceptions they are thrown
// as the standard library's (std::bad_alloc, std::length_error), which a
// caller may catch. A build without exceptions (the browser's) ends the
// program with the reason on standard error, as its operator new does when
// memory runs out.
#pragma once

namespace sim {

[[noreturn]] void FailOutOfMemory();
[[noreturn]] void FailLength(const char* what);

}  // namespace sim
