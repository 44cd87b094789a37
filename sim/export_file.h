// What the document exports share: a fast buffered text writer (the files
// themselves are written whole or not at all by sim/whole_files.h).
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "api/types.h"

namespace sim {

// Collects text in one fixed buffer and hands it to the stream one large
// chunk at a time. Numbers are formatted straight into the buffer, never
// through the stream.
class TextSink {
 public:
  explicit TextSink(std::ostream& out) : out_(out), buffer_(new char[kCapacity]), end_(buffer_.get()) {}
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  ~TextSink() { Flush(); }

  TextSink& operator<<(std::string_view text) {
    if (text.size() > Room()) {
      Flush();
      if (text.size() > kCapacity) {
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        return *this;
      }
    }
    std::memcpy(end_, text.data(), text.size());
    end_ += text.size();
    return *this;
  }
  TextSink& operator<<(char c) {
    if (Room() == 0) Flush();
    *end_++ = c;
    return *this;
  }
  // The shortest text that reads back as the same float.
  void Real(::Real value);
  // The same for a double.
  void Double(double value);
  void Integer(long long value);
  void Flush() {
    if (end_ == buffer_.get()) return;
    out_.write(buffer_.get(), static_cast<std::streamsize>(end_ - buffer_.get()));
    end_ = buffer_.get();
  }

 private:
  static constexpr size_t kCapacity = size_t{1} << 20;
  static constexpr size_t kNumberMax = 32;  // room a number needs
  size_t Room() const { return kCapacity - static_cast<size_t>(end_ - buffer_.get()); }
  // A pointer with at least kNumberMax bytes free behind it.
  char* NumberSpace() {
    if (Room() < kNumberMax) Flush();
    return end_;
  }

  std::ostream& out_;
  std::unique_ptr<char[]> buffer_;
  char* end_;
};

}  // namespace sim
