// A stream buffer that counts the bytes it is given and keeps none: the
// benchmarks measure making the text, not storing it.
#pragma once

#include <cstddef>
#include <streambuf>

namespace bench {

class CountingBuffer : public std::streambuf {
 public:
  size_t bytes = 0;

 protected:
  int overflow(int c) override {
    ++bytes;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += static_cast<size_t>(n);
    return n;
  }
};

}  // namespace bench
