// The picture outputs of quillane render (--png, --pdf and their options):
// registered on the command, checked before the work, drawn after it.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "app/outputs/output_files.h"
#include "sim/design.h"
#include "sim/document.h"
#include "sim/whole_files.h"

namespace app {

// Whether this build draws PNG and PDF pictures (it needs librsvg and cairo).
extern const bool kCanDrawPictures;

struct PictureOptions {
  std::string png;
  std::string pdf;
  std::string background;  // empty: transparent
  int pngWidth = 0;        // 0: not given
  double dpi = 0;          // 0: not given
};

// Adds --png, --pdf, --background, --png-width and --dpi to the command.
void AddPictureOptions(CLI::App& command, PictureOptions& options);

// Checks what was typed, before any work. False with the reason.
bool CheckPictureOptions(const PictureOptions& options, std::string* error);

// Draws the PNG image now (it is small) and adds it to *outputs; adds the
// PDF as an output written when the files are. Progress goes to `progress`
// (null: nowhere). False with the reason when the image cannot be drawn.
bool AddPictureOutputs(const PictureOptions& options, const sim::Document& document, const sim::Design* design,
                       std::ostream* progress, std::vector<sim::WholeFile>* outputs, std::string* error);

// Standard error when it is a terminal (where progress is shown); otherwise null.
std::ostream* ProgressTerminal();

// The PNG image of the document at the default size, transparent, as
// quillane render --png draws it without options. False with the reason.
bool DrawDocumentPng(const sim::Document& document, const sim::Design* design, std::string* png,
                     std::string* error);

}  // namespace app
