#include "app/outputs/picture_options.h"

#include <cmath>
#include <iostream>
#include <memory>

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
#include "app/outputs/picture/pdf_writer.h"
#include "app/outputs/picture/png_writer.h"
#include "app/outputs/picture/progress.h"
#endif

#if defined(__SANITIZE_ADDRESS__)
// cairo 1.16's PDF surface keeps a reference to each recording surface it
// writes as a form and never drops it: a few hundred bytes per symbol, once
// per PDF, inside cairo. The leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcairo.so\n"; }
#endif

namespace app {

#if QUILLANE_HAVE_PICTURES
const bool kCanDrawPictures = true;
#else
const bool kCanDrawPictures = false;
#endif

namespace {
constexpr const char* kNoPictures =
    "this build of quillane cannot write PNG images or PDF pages (it was built without librsvg and cairo)";
}  // namespace

void AddPictureOptions(CLI::App& command, PictureOptions& options) {
  command
      .add_option("--png", options.png,
                  kCanDrawPictures ? "Also write the picture as a PNG image to FILE (transparent unless --background)"
                                   : "PNG images: not in this build (it was built without librsvg)")
      ->type_name("FILE");
  command
      .add_option("--pdf", options.pdf,
                  kCanDrawPictures ? "Also write the picture as a PDF page to FILE, in points"
                                   : "PDF pages: not in this build (it was built without librsvg)")
      ->type_name("FILE");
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
}

bool CheckPictureOptions(const PictureOptions& options, std::string* error) {
  if ((!options.png.empty() || !options.pdf.empty()) && !kCanDrawPictures) {
    *error = std::string(options.png.empty() ? "--pdf: " : "--png: ") + kNoPictures;
    return false;
  }
#if QUILLANE_HAVE_PICTURES
  if (!options.background.empty() && !picture::ParseColour(options.background)) {
    *error = "--background: '" + options.background + "' is not a colour: give " + picture::kColourHelp;
    return false;
  }
#endif
  return true;
}

bool AddPictureOutputs(const PictureOptions& options, const sim::Document& document, const sim::Design* design,
                       std::ostream* progress, std::vector<sim::WholeFile>* outputs, std::string* error) {
  if (options.png.empty() && options.pdf.empty()) return true;
  if (!CheckPictureOptions(options, error)) return false;
#if QUILLANE_HAVE_PICTURES
  picture::Colour background;
  if (!options.background.empty()) background = *picture::ParseColour(options.background);
  if (!options.png.empty()) {
    picture::PngOptions png;
    png.width = options.pngWidth;
    png.dpi = options.dpi;
    png.background = background;
    picture::Progress shown(progress, "quillane render: PNG image");
    auto bytes = std::make_shared<std::string>();
    if (!picture::DrawPng(document, png, design, shown, bytes.get(), error)) {
      *error = "--png: " + *error;
      return false;
    }
    outputs->push_back({options.png, [bytes](std::ostream& out, std::string*) { return !!(out << *bytes); }});
  }
  if (!options.pdf.empty()) {
    // Checked now, so that a page the PDF cannot hold fails before any file is written.
    picture::Page page;
    if (!picture::PageOf(document, &page, error)) {
      *error = "--pdf: " + *error;
      return false;
    }
    outputs->push_back({options.pdf, [&document, design, background, progress](std::ostream& out, std::string* why) {
                          picture::Progress shown(progress, "quillane render: PDF page");
                          return picture::WritePdf(document, background, design, shown, out, why);
                        }});
  }
  return true;
#else
  (void)document, (void)design, (void)progress, (void)outputs;
  return false;
#endif
}

std::ostream* ProgressTerminal() { return QUILLANE_ISATTY(2) ? &std::cerr : nullptr; }

bool DrawDocumentPng(const sim::Document& document, const sim::Design* design, std::string* png,
                     std::string* error) {
#if QUILLANE_HAVE_PICTURES
  picture::Progress quiet(nullptr, "");
  return picture::DrawPng(document, picture::PngOptions{}, design, quiet, png, error);
#else
  (void)document, (void)design, (void)png;
  *error = kNoPictures;
  return false;
#endif
}

}  // namespace app
