/*
 * Shows a percentage on one terminal line, rewritten after a carriage return. Update lets through
 * only one call in 4096, then waits out the quiet second and the refresh gap, and skips an
 * unchanged figure; Finish ends the line once.
 */
#include "app/outputs/picture/progress.h"


namespace app::picture {

namespace {
constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr auto kRefresh = std::chrono::milliseconds(200);
}  // namespace

Progress::Progress(std::ostream* out, std::string what)
    : out_(out), what_(std::move(what)), start_(std::chrono::steady_clock::now()), lastShown_(start_) {}

Progress::~Progress() { Finish(); }

void Progress::Update(size_t done, size_t total) {
  // The clock is read once every few thousand calls.
  if (out_ == nullptr || (++calls_ & 4095) != 1) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < kQuietTime || now - lastShown_ < kRefresh) return;
  // A total of zero steps counts as done.
  const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  lastShown_ = now;
  *out_ << '\r' << what_ << ' ' << percent << '%' << std::flush;
}

void Progress::Finish() {
  if (out_ != nullptr && shownPercent_ >= 0) *out_ << '\r' << what_ << " 100%\n" << std::flush;
  shownPercent_ = -1;
  // Later updates and a second Finish, such as the one from the destructor, write nothing.
  out_ = nullptr;
}

}  // namespace app::picture
