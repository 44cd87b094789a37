// The options of quillane render's pictures (the PNG image and the PDF
// page: their paper, size and background), registered on the command and
// checked before the work. The pictures themselves are formats of
// output_formats.h.
#pragma once

#include <ostream>
#include <string>

// CLI11 is declared only: its header is heavy to compile, and only the
// files that add options need it.
namespace CLI {
class App;
}  // namespace CLI

namespace app {

struct PictureOptions {
  std::string background;  // empty: transparent
  int pngWidth = 0;        // 0: not given
  double dpi = 0;          // 0: not given
  std::string page = "fit";
  std::string orientation = "auto";
};

// Adds --background, --png-width, --dpi, --page and --orientation to the
// command.
void AddPictureOptions(CLI::App& command, PictureOptions& options);

// Checks what was typed, before any work. False with the reason.
bool CheckPictureOptions(const PictureOptions& options, std::string* error);

// Standard error when it is a terminal (where progress is shown); otherwise null.
std::ostream* ProgressTerminal();

}  // namespace app
