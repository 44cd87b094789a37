/*
 * Watches the bytes of an HTTP request head as they arrive over any number of Feed calls, counting
 * the total bytes, the bytes in the current line and the lines. It stops at the first limit passed
 * or at the blank line that ends the head. Once the state leaves kReading, later bytes are ignored
 * and the state stays. Status and Reason then turn that state into an HTTP status and a message.
 */
#include "app/dialog/request_head.h"

namespace app::dialog {

RequestHead::State RequestHead::Feed(std::string_view bytes) {
  for (const char byte : bytes) {
    if (state_ != State::kReading) break;
    ++length_;
    ++lineBytes_;
    // The size limits are checked before the byte is examined, so an over-long head stops even in
    // the middle of a line.
    if (length_ > limits_.maxHeadBytes) {
      state_ = State::kTooLarge;
    } else if (lineBytes_ > limits_.maxLineBytes) {
      state_ = State::kLineTooLong;
    } else if (byte == '\n') {
      // A line of CR LF (or a bare LF) alone ends the head; empty lines
      // before the request line are skipped, as HTTP allows, but count.
      const bool empty = lineBytes_ == 1 || (lineBytes_ == 2 && previous_ == '\r');
      lineBytes_ = 0;
      // While lines_ is still 0, a blank line falls through to the line counter instead of
      // completing the head.
      if (empty && lines_ > 0) {
        state_ = State::kComplete;
      } else if (++lines_ > limits_.maxLines) {
        state_ = State::kTooManyLines;
      }
    }
    previous_ = byte;
  }
  return state_;
}

int RequestHead::Status() const {
  switch (state_) {
    case State::kLineTooLong:
    case State::kTooManyLines:
    // Any size limit passed answers 431.
    case State::kTooLarge: return 431;
    case State::kReading:
    case State::kComplete: break;
  }
  return 400;
}

std::string RequestHead::Reason() const {
  switch (state_) {
    case State::kLineTooLong:
      return "a line of the request's head is longer than " + std::to_string(limits_.maxLineBytes) + " bytes";
    case State::kTooManyLines:
      return "the request has more than " + std::to_string(limits_.maxLines) + " lines in its head";
    case State::kTooLarge:
      return "the request's head is larger than " + std::to_string(limits_.maxHeadBytes) + " bytes";
    // kReading at this point means the head stopped arriving before it was complete.
    case State::kReading: return "the request's head did not arrive in time";
    case State::kComplete: break;
  }
  return "";
}

}  // namespace app::dialog
