#include "app/outputs/picture_options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <iostream>

#if defined(_WIN32)
#include <io.h>
#define QUILLANE_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define QUILLANE_ISATTY(fd) isatty(fd)
#endif

#if QUILLANE_HAVE_PICTURES
#include "app/outputs/picture/colour.h"
#include "app/outputs/picture/page_geometry.h"
#endif

#if defined(__SANITIZE_ADDRESS__)
// cairo 1.16's PDF surface keeps a reference to each recording surface it
// writes as a form and never drops it: a few hundred bytes per symbol, once
// per PDF, inside cairo. The leak checker of sanitizer builds is told so.
// Weak: the command's library and the tests that link it both say it, and
// the linker keeps one.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libcairo.so\n"; }
#endif

namespace app {

void AddPictureOptions(CLI::App& command, PictureOptions& options) {
  command
      .add_option("--background", options.background,
                  "Fill the PNG and PDF pictures with COLOR: white, #rrggbb, #rrggbbaa (default: transparent)")
      ->type_name("COLOR");
  auto* width = command
                    .add_option("--png-width", options.pngWidth,
                                "Width of the PNG image in pixels (default: one pixel per point, at most 4096 on "
                                "the longer side)")
                    ->check(CLI::Range(1, 32767))
                    ->type_name("PX");
  auto* dpi = command
                  .add_option("--dpi", options.dpi,
                              "Resolution of the PNG image in dots per inch (72: one pixel per point)")
                  ->check([](const std::string& text) {
                    double value = 0;
                    try {
                      size_t used = 0;
                      value = std::stod(text, &used);
                      if (used != text.size()) value = 0;
                    } catch (...) {
                      value = 0;
                    }
                    return value > 0 && std::isfinite(value) && value <= 100000
                               ? std::string()
                               : "--dpi takes a number above 0 (at most 100000), not '" + text + "'";
                  })
                  ->type_name("N");
  width->excludes(dpi);
  command
      .add_option("--page", options.page,
                  "Page of the PNG and PDF pictures: a4, a3, letter, tabloid, WIDTHxHEIGHT with a unit (pt, mm, cm, "
                  "in; e.g. 200x300mm), or fit: the art's frame at its own size (the default). On a paper size the "
                  "art is scaled to fit inside a margin of 36 pt. A PDF page above 14400 pt a side is scaled down "
                  "to fit")
      ->type_name("SIZE");
  command
      .add_option("--orientation", options.orientation,
                  "Orientation of a --page paper size: portrait, landscape, or auto (the default: landscape when "
                  "the art is wider than tall; a WIDTHxHEIGHT page as typed)")
      ->type_name("WHICH");
}

bool CheckPictureOptions(const PictureOptions& options, std::string* error) {
#if QUILLANE_HAVE_PICTURES
  if (!options.background.empty() && !picture::ParseColour(options.background)) {
    *error = "--background: '" + options.background + "' is not a colour: give " + picture::kColourHelp;
    return false;
  }
  picture::PageChoice choice;
  if (!picture::ParsePageSize(options.page, &choice, error)) {
    *error = "--page: " + *error;
    return false;
  }
  if (!picture::ParseOrientation(options.orientation, &choice, error)) {
    *error = "--orientation: " + *error;
    return false;
  }
#else
  (void)options, (void)error;  // nothing to check: the pictures are refused with their outputs
#endif
  return true;
}

std::ostream* ProgressTerminal() { return QUILLANE_ISATTY(2) ? &std::cerr : nullptr; }

}  // namespace app
