/*
 * Builds the fixed table of output formats and turns each path the user gave into a writer for
 * whole-file output. AddOutputOptions binds one option per row to a slot of OutputPaths, and
 * MakeOutputs later walks the same rows in the same order, so a row's index is also its path's
 * index. SVG and JSON writers do all their work when called. The PNG writer draws its image before
 * returning, and the PDF writer checks its page before returning. In a build without pictures, the
 * PNG and PDF writers only fail with kNoPictures.
 */
#include "app/outputs/output_formats.h"

#include <CLI/CLI.hpp>

#include <memory>

#include "sim/export_json.h"
#include "sim/export_svg.h"

#if QUILLANE_HAVE_PICTURES
#include "app/outputs/picture/colour.h"
#include "app/outputs/picture/page_geometry.h"
#include "app/outputs/picture/pdf_writer.h"
#include "app/outputs/picture/png_writer.h"
#include "app/outputs/picture/progress.h"
#endif

namespace app {
namespace {

#if QUILLANE_HAVE_PICTURES
// Becomes the writable flag of the PNG and PDF rows, which picks each option's help text and
// decides whether MakeOutputs calls the row's writer at all.
constexpr bool kDrawsPictures = true;
#else
constexpr bool kDrawsPictures = false;
#endif

constexpr const char* kNoPictures =
    "this build of quillane cannot write PNG images or PDF pages (it was built without librsvg and cairo)";

// The writer holds the document by reference and the design pointer by value, so the source's
// document must outlive the writer, which runs only when the files are written. It cannot fail.
sim::FileWriter SvgWriter(const OutputSource& source, std::string*, std::string*) {
  return [&document = source.document, design = source.design](std::ostream& out, std::string*) {
    sim::WriteSvg(document, out, design);
    return true;
  };
}

sim::FileWriter JsonWriter(const OutputSource& source, std::string*, std::string*) {
  return [&document = source.document, design = source.design](std::ostream& out, std::string*) {
    sim::WriteJson(document, out, design);
    return true;
  };
}

#if QUILLANE_HAVE_PICTURES
// The background and the paper of the pictures, as the options say.
bool PaperOf(const PictureOptions& options, picture::Colour* background, picture::PageChoice* choice,
             std::string* error) {
  // The background is parsed only after CheckPictureOptions succeeds, and ParseColour's result is
  // dereferenced without a check, so this order must hold.
  if (!CheckPictureOptions(options, error)) return false;
  if (!options.background.empty()) *background = *picture::ParseColour(options.background);
  // Size and orientation fill the same choice, with the orientation applied after the size.
  return picture::ParsePageSize(options.page, choice, error) &&
         picture::ParseOrientation(options.orientation, choice, error);
}

// The PNG image is drawn now (it is small); the writer sends its bytes.
sim::FileWriter PngWriter(const OutputSource& source, std::string*, std::string* error) {
  picture::PngOptions png;
  if (!PaperOf(source.pictures, &png.background, &png.page, error)) return nullptr;
  png.width = source.pictures.pngWidth;
  png.dpi = source.pictures.dpi;
  picture::Progress shown(source.progress, "quillane render: PNG image");
  // The image bytes live in a shared string, so the writer carries a pointer rather than a copy of
  // the image.
  auto bytes = std::make_shared<std::string>();
  if (!picture::DrawPng(source.document, png, source.design, shown, bytes.get(), error)) return nullptr;
  // The `!!` turns the stream's state after the write into the result, which is false when the
  // write failed.
  return [bytes](std::ostream& out, std::string*) { return !!(out << *bytes); };
}

// The PDF's page is checked now, so that a page the PDF cannot hold fails
// before any file is written; the writer draws the PDF into the file.
sim::FileWriter PdfWriter(const OutputSource& source, std::string* note, std::string* error) {
  picture::Colour background;
  picture::PageChoice choice;
  if (!PaperOf(source.pictures, &background, &choice, error)) return nullptr;
  // The PDF's side limit is set before PageOf sizes the page; PageOf may leave a note for the
  // user, such as a page scaled down.
  choice.largestSide = picture::kLargestPdfSide;
  picture::Page page;
  if (!picture::PageOf(source.document, choice, &page, note, error)) return nullptr;
  // Page and background are copied into the writer, and the document is held by reference.
  // Progress is created only when the PDF is actually drawn.
  return [&document = source.document, page, design = source.design, background, progress = source.progress](
             std::ostream& out, std::string* why) {
    picture::Progress shown(progress, "quillane render: PDF page");
    return picture::WritePdf(document, page, background, design, shown, out, why);
  };
}
#else
// Either writer in a build without pictures fails at once with kNoPictures.
sim::FileWriter PngWriter(const OutputSource&, std::string*, std::string* error) {
  *error = kNoPictures;
  return nullptr;
}
sim::FileWriter PdfWriter(const OutputSource&, std::string*, std::string* error) {
  *error = kNoPictures;
  return nullptr;
}
#endif

// Fields follow OutputFormat's order. Only SVG is required and may go to standard output. Row
// order sets the order of options, of OutputPaths slots and of written files.
constexpr OutputFormat kFormats[] = {
    {"svg", "SVG", ".svg", "an SVG picture", "image/svg+xml", "-o", "-o,--output",
     "Write the document as an SVG picture to FILE (- for standard output)", nullptr, nullptr, true, true, true,
     SvgWriter},
    {"png", "PNG", ".png", "a PNG image", "image/png", "--png", "--png",
     "Also write the picture as a PNG image to FILE (transparent unless --background)",
     "PNG images: not in this build (it was built without librsvg)", kNoPictures, kDrawsPictures, false, false,
     PngWriter},
    {"pdf", "PDF", ".pdf", "a PDF document", "application/pdf", "--pdf", "--pdf",
     "Also write the picture as a PDF page to FILE, in points",
     "PDF pages: not in this build (it was built without librsvg)", kNoPictures, kDrawsPictures, false, false,
     PdfWriter},
    {"json", "JSON", ".json", "a JSON document", "application/json", "--json", "--json",
     "Also write the document as JSON to FILE", nullptr, nullptr, true, false, false, JsonWriter},
};
// Ties the table's length to kOutputFormatCount, which sizes OutputPaths, so indexing paths[i] by
// row stays in range.
static_assert(std::size(kFormats) == kOutputFormatCount);

}  // namespace

std::span<const OutputFormat> OutputFormats() { return kFormats; }

// Exact, case-sensitive match on the short name, for example "pdf"; null when no row has that
// name.
const OutputFormat* FindOutputFormat(std::string_view name) {
  for (const OutputFormat& format : kFormats)
    if (name == format.name) return &format;
  return nullptr;
}

// Each option is bound to paths[i] by reference, so the parser writes the given path into that
// slot; paths must outlive the parse.
void AddOutputOptions(CLI::App& command, OutputPaths& paths) {
  for (size_t i = 0; i < kOutputFormatCount; ++i) {
    const OutputFormat& format = kFormats[i];
    CLI::Option* option =
        command.add_option(format.optionNames, paths[i], format.writable ? format.help : format.helpWithout)
            ->type_name("FILE");
    if (format.required) option->required();
  }
}

bool MakeOutputs(const OutputPaths& paths, const OutputSource& source, std::vector<sim::WholeFile>* files,
                 std::vector<std::string>* notes, std::string* error) {
  for (size_t i = 0; i < kOutputFormatCount; ++i) {
    const OutputFormat& format = kFormats[i];
    if (paths[i].empty()) continue;
    std::string note, why;
    // makeWriter runs only for writable formats. Otherwise the writer stays null and the reason
    // comes from the row's unwritable text.
    sim::FileWriter writer = format.writable ? format.makeWriter(source, &note, &why) : nullptr;
    if (!format.writable) why = format.unwritable;
    // A note is kept even when this format then fails.
    if (!note.empty()) notes->push_back(std::string(format.option) + ": " + note);
    // The first format that fails stops the loop; files already added for earlier formats stay in
    // *files.
    if (!writer) {
      *error = std::string(format.option) + ": " + why;
      return false;
    }
    // Only a format allowed on standard output is marked when its path is "-"; for any other
    // format "-" is left unmarked.
    files->push_back({paths[i], std::move(writer), format.toStandardOutput && paths[i] == "-"});
  }
  return true;
}

}  // namespace app
