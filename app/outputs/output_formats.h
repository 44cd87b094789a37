// The formats the command writes a document in: one constant row per
// format. quillane render's output options and their checks, the dialog
// page's export route and its File menu are all made from this table, so a
// format added here is an option of render, an export of the page and an
// entry of its menu at once.
#pragma once

#include <array>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/outputs/picture_options.h"
#include "sim/design.h"
#include "sim/document.h"
#include "sim/whole_files.h"

// CLI11 is declared only: its header is heavy to compile, and only the
// files that add options need it.
namespace CLI {
class App;
}  // namespace CLI

namespace app {

// What a document's file is made from.
struct OutputSource {
  OutputSource(const sim::Document& of, const sim::Design* recorded = nullptr, PictureOptions options = {},
               std::ostream* shown = nullptr)
      : document(of), design(recorded), pictures(std::move(options)), progress(shown) {}

  const sim::Document& document;
  const sim::Design* design;  // recorded in the file when given
  PictureOptions pictures;    // the PNG's and PDF's paper and background (the defaults: render's)
  std::ostream* progress;     // where a long drawing shows its progress (null: nowhere)
};

// Makes the writer of a format's file: what can fail before any file is
// written is done now (a PNG image is drawn, a PDF's page is checked), and
// the writer returned writes the bytes. *note receives what the user
// should know (a PDF page scaled down); empty when there is nothing. A
// null writer, with the reason in *error, when the file cannot be made.
using MakeWriter = sim::FileWriter (*)(const OutputSource& source, std::string* note, std::string* error);

struct OutputFormat {
  const char* name;         // "svg": the page's menu command export-svg, its route /api/export/svg
  const char* label;        // "SVG": the menu's entry "Export SVG"
  const char* extension;    // ".svg", which a file's name must end in (in any case)
  const char* what;         // "an SVG picture": what the file is
  const char* contentType;  // the HTTP content type of the page's download
  const char* option;       // "-o": render's option, as messages name it
  const char* optionNames;  // "-o,--output": the option's names
  const char* help;         // the option's help
  const char* helpWithout;  // its help in a build that cannot write the format
  const char* unwritable;   // why a build cannot write it ("this build of quillane cannot write ...")
  bool writable;            // this build writes it
  bool required;            // render always writes it
  bool toStandardOutput;    // "-" sends it to standard output
  MakeWriter makeWriter;
};

// Every format, in the order render writes its files and the menu lists them.
std::span<const OutputFormat> OutputFormats();
constexpr size_t kOutputFormatCount = 4;

// The format of this name ("svg"), or null.
const OutputFormat* FindOutputFormat(std::string_view name);

// The path given for each format's option, in the order of OutputFormats()
// (empty: not given).
using OutputPaths = std::array<std::string, kOutputFormatCount>;

// Adds each format's option (-o, --png, --pdf, --json) to the command.
void AddOutputOptions(CLI::App& command, OutputPaths& paths);

// Makes the writer of every output given, in the order of OutputFormats(),
// into *files (a "-" path of a format that may go there: standard output).
// Notes go to *notes, each after its option ("--pdf: ..."). False with the
// reason, after the option, for the first that cannot be made.
bool MakeOutputs(const OutputPaths& paths, const OutputSource& source, std::vector<sim::WholeFile>* files,
                 std::vector<std::string>* notes, std::string* error);

}  // namespace app
