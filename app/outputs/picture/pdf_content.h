// The text of a PDF page's content: numbers written as PDF reals without
// printf's cost, one line per placed form, and Flate compression of the
// text as it is made.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>

#include "sim/real_math.h"

namespace app::picture {

// Decimal places of a placed form's matrix: its linear part (unit-free;
// 1e-4 of a symbol 1000 pt wide is 0.05 pt) and its offset in points.
constexpr int kLinearDecimals = 4;
constexpr int kOffsetDecimals = 2;

// Appends value rounded to `decimals` places, without trailing zeros or a
// trailing point, and "0" for anything that rounds to zero (never "-0").
// A value too large for the fixed-point path is written with printf's %f
// (a PDF real has no exponent). Not for infinities or NaN.
void AppendReal(std::string& out, double value, int decimals);

// Appends "q a b c d e f cm /NAME Do Q\n": the form NAME placed with the
// matrix m (x' = a x + c y + e, y' = b x + d y + f).
void AppendPlacement(std::string& out, const RealMatrix& m, const std::string& name);

// Deflates text handed to it in pieces and passes the compressed bytes on.
class Deflater {
 public:
  using Sink = std::function<void(const unsigned char* data, size_t size)>;
  // level: zlib's 1 (fastest) to 9.
  Deflater(int level, Sink sink);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Compresses text and empties it. False when zlib fails.
  bool Add(std::string& text);
  // Compresses the rest and ends the stream.
  bool Finish(std::string& text);

 private:
  bool Run(std::string& text, int flush);

  z_stream stream_{};
  bool ready_ = false;
  Sink sink_;
  unsigned char buffer_[1 << 16];
};

}  // namespace app::picture
