/*
 * Writes PDF content text (numbers and placement lines) into a string, and streams that text
 * through zlib with Deflater. A caller hands text over by repeated Add calls and ends with one
 * Finish. Each full output buffer goes to the sink as it fills.
 */
#include "app/outputs/picture/pdf_content.h"

#include <cmath>
#include <cstdio>

namespace app::picture {

namespace {

// decimals indexes this table, so it must be 0 to 6.
constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

}  // namespace

void AppendReal(std::string& out, double value, int decimals) {
  const double scaled = std::round(value * kPowersOfTen[decimals]);
  // Below 9e15 the rounded value is a whole number held exactly, which fits int64. Larger values,
  // and NaN, which fails the comparison, go through printf instead.
  if (!(std::abs(scaled) < 9e15)) {
    char text[400];
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (length > 0 && length < static_cast<int>(sizeof text)) out.append(text, static_cast<size_t>(length));
    return;
  }
  int64_t units = static_cast<int64_t>(scaled);
  // Anything that rounds to zero, for example −0.00001 at four places, gives "0" and never "-0".
  if (units == 0) {
    out += '0';
    return;
  }
  if (units < 0) {
    out += '-';
    units = -units;
  }
  // Drop the trailing zeros of the fraction.
  while (decimals > 0 && units % 10 == 0) {
    units /= 10;
    --decimals;
  }
  char digits[24];
  int n = 0;
  // Digits are made from the last one first. The loop runs past the point so a fraction keeps its
  // zero: 0.25 gives "5", "2", ".", "0", read back as "0.25".
  for (int place = 0; units > 0 || place <= decimals; ++place) {
    if (place == decimals && place > 0) digits[n++] = '.';
    digits[n++] = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  // A fraction alone is written without its leading zero: ".25".
  if (decimals > 0 && digits[n - 1] == '0' && n >= 2 && digits[n - 2] == '.') --n;
  while (n > 0) out += digits[--n];
}

void AppendPlacement(std::string& out, const RealMatrix& m, const std::string& name) {
  out += "q ";
  AppendReal(out, m.a, kLinearDecimals);
  out += ' ';
  AppendReal(out, m.b, kLinearDecimals);
  out += ' ';
  AppendReal(out, m.c, kLinearDecimals);
  out += ' ';
  AppendReal(out, m.d, kLinearDecimals);
  out += ' ';
  AppendReal(out, m.tx, kOffsetDecimals);
  out += ' ';
  AppendReal(out, m.ty, kOffsetDecimals);
  // q and Q save and restore the graphics state around cm, so each placement's matrix applies to
  // its own Do only.
  out += " cm /";
  out += name;
  out += " Do Q\n";
}

Deflater::Deflater(int level, Sink sink) : sink_(std::move(sink)) {
  // If zlib cannot be set up, every later Run returns false.
  ready_ = deflateInit(&stream_, level) == Z_OK;
}

Deflater::~Deflater() {
  if (ready_) deflateEnd(&stream_);
}

bool Deflater::Run(std::string& text, int flush) {
  if (!ready_) return false;
  stream_.next_in = reinterpret_cast<Bytef*>(text.data());
  stream_.avail_in = static_cast<uInt>(text.size());
  int status;
  do {
    stream_.next_out = buffer_;
    stream_.avail_out = sizeof buffer_;
    status = deflate(&stream_, flush);
    if (status == Z_STREAM_ERROR) return false;
    const size_t made = sizeof buffer_ - stream_.avail_out;
    if (made > 0) sink_(buffer_, made);
  } while (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  // The text is emptied only on success; after a zlib error it is left as it was.
  text.clear();
  return true;
}

bool Deflater::Add(std::string& text) { return Run(text, Z_NO_FLUSH); }

bool Deflater::Finish(std::string& text) { return Run(text, Z_FINISH); }

}  // namespace app::picture
