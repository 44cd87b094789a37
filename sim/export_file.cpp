/*
 * Numbers are formatted in place in the sink's buffer: NumberSpace flushes when under kNumberMax
 * bytes remain, then end_ moves past the digits.
 */
#include "sim/export_file.h"

#include <charconv>

#include "sim/real_math.h"

namespace sim {

void TextSink::Real(::Real value) {
  char* at = NumberSpace();
  end_ = WriteReal(at, value);
}

void TextSink::Double(double value) {
  char* at = NumberSpace();
  end_ = std::to_chars(at, at + kNumberMax, value).ptr;
}

void TextSink::Integer(long long value) {
  char* at = NumberSpace();
  end_ = std::to_chars(at, at + kNumberMax, value).ptr;
}

}  // namespace sim
