// The head of an HTTP request (its request line and header lines) read
// with bounds, before anything is known about who sends it: a line may be
// at most so long, a head may have at most so many lines and bytes. The
// server gathers a request's head with this before a worker thread takes
// the request, so that neither a flood of header lines nor one endless
// line nor a slow sender costs more than these few kilobytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app::dialog {

struct HeadLimits {
  size_t maxLineBytes = 8 * 1024;   // a line, its CR LF included
  size_t maxLines = 100;            // the request line and the header lines
  size_t maxHeadBytes = 64 * 1024;  // the whole head, the empty line included
};

class RequestHead {
 public:
  enum class State {
    kReading,      // the empty line that ends the head has not come yet
    kComplete,     // the head ends at length()
    kLineTooLong,  // a line is longer than maxLineBytes
    kTooManyLines, // more than maxLines lines
    kTooLarge,     // more than maxHeadBytes bytes
  };

  explicit RequestHead(HeadLimits limits = {}) : limits_(limits) {}

  // Takes the next bytes of the connection; the state after them. Bytes
  // after the head are left alone: length() tells where the head ends.
  State Feed(std::string_view bytes);
  State state() const { return state_; }
  // The bytes of the head taken so far (all of it once complete).
  size_t length() const { return length_; }
  // The status and message a refused head is answered with.
  int Status() const;
  std::string Reason() const;

 private:
  HeadLimits limits_;
  State state_ = State::kReading;
  size_t length_ = 0;
  size_t lineBytes_ = 0;
  size_t lines_ = 0;
  char previous_ = 0;
};

}  // namespace app::dialog
