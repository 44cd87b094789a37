// Progress of long work on a terminal: "quillane render: PNG image 42%",
// rewritten in place. Nothing is shown in the first second, so that quick
// work stays quiet, and nothing at all without a stream.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace app::picture {

class Progress {
 public:
  // out: where to show it (null: nowhere); what: the line's text before the figure.
  Progress(std::ostream* out, std::string what);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // done of total steps are finished. Cheap: call it as often as needed.
  void Update(size_t done, size_t total);
  // Ends the line if one was shown.
  void Finish();

 private:
  std::ostream* out_;
  std::string what_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_;
  size_t calls_ = 0;
  int shownPercent_ = -1;
};

}  // namespace app::picture
