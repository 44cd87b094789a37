// The PNG and PDF pictures: the same picture librsvg draws from the SVG,
// each symbol with its own paint, the page's size and background, the
// design recorded, and the command's checks of the picture options.
#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/outputs/picture/colour.h"
#include "app/outputs/picture/page_geometry.h"
#include "app/outputs/picture/pdf_content.h"
#include "app/outputs/picture/pdf_writer.h"
#include "app/outputs/picture/png_writer.h"
#include "app/outputs/picture/symbol_drawings.h"
#include "app/outputs/picture/symbol_rasters.h"
#include "app/outputs/output_formats.h"
#include "sim/default_document.h"
#include "sim/export_svg.h"
#include "sim/real_math.h"
#include "sim/symbol_artwork.h"
#include "sim/whole_files.h"
#include "tests/support/command_line.h"

#if defined(__SANITIZE_ADDRESS__)
// cairo 1.16's PDF surface keeps a reference to each recording surface it
// writes as a form and never drops it: a few hundred bytes per symbol, once
// per PDF, inside cairo. The leak checker of sanitizer builds is told so.
// Weak: the command's library and the tests that link it both say it, and
// the linker keeps one.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libcairo.so\n"; }
#endif

namespace {

using app::picture::Colour;
using test::RunQuillane;

// --- documents and images ---------------------------------------------------

RealMatrix Placement(double scaleX, double scaleY, double degrees, double shear, double x, double y) {
  const double t = degrees * 3.14159265358979 / 180;
  // rotate(t) * [sx, shear; 0, sy]
  const double c = std::cos(t), s = std::sin(t);
  return {static_cast<Real>(c * scaleX), static_cast<Real>(s * scaleX),
          static_cast<Real>(c * shear - s * scaleY), static_cast<Real>(s * shear + c * scaleY),
          static_cast<Real>(x), static_cast<Real>(y)};
}

void Place(sim::Document& document, uint32_t symbol, const RealMatrix& m) {
  uint32_t art = 0;
  ASSERT_EQ(document.NewInstance(symbol, RealPoint{0, 0}, &art), kNoError);
  ASSERT_EQ(document.SetMatrix(art, m), kNoError);
}

// The built-in symbols in many placements: turns, stretches, reflections,
// shears, sizes from a few pixels to several times their own.
void FillArrangement(sim::Document& document) {
  sim::LoadDefaultDocument(document);
  const uint32_t symbols = static_cast<uint32_t>(document.symbols().size());
  int n = 0;
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 14; ++column, ++n) {
      const double scale = 0.3 + 0.25 * ((n * 7) % 11);
      const double stretch = (n % 3 == 0) ? 1.0 : (n % 3 == 1 ? 0.5 : 1.6);
      const double mirror = (n % 5 == 0) ? -1 : 1;
      const double shear = (n % 7 == 0) ? 0.4 : 0;
      Place(document, static_cast<uint32_t>(n) % symbols,
            Placement(mirror * scale, scale * stretch, n * 23.0, shear, column * 40.0, row * 38.0 - 100));
    }
}

struct Reading {
  const std::string* bytes;
  size_t at;
};
cairo_status_t ReadFrom(void* closure, unsigned char* data, unsigned int length) {
  auto* reading = static_cast<Reading*>(closure);
  if (reading->at + length > reading->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(reading->bytes->data() + reading->at, length, data);
  reading->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// An image surface that frees itself.
struct Image {
  cairo_surface_t* surface = nullptr;
  explicit Image(cairo_surface_t* s) : surface(s) {}
  Image(Image&& other) noexcept : surface(other.surface) { other.surface = nullptr; }
  ~Image() {
    if (surface) cairo_surface_destroy(surface);
  }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // Premultiplied ARGB.
  uint32_t At(int x, int y) const {
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface))[x];
  }
};

Image DecodePng(const std::string& png) {
  Reading reading{&png, 0};
  Image image(cairo_image_surface_create_from_png_stream(ReadFrom, &reading));
  EXPECT_EQ(cairo_surface_status(image.surface), CAIRO_STATUS_SUCCESS);
  return image;
}

// librsvg's picture of the SVG text, width x height pixels, transparent.
Image DrawSvgWithLibrsvg(const std::string& svg, int width, int height) {
  GError* failure = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &failure);
  EXPECT_NE(handle, nullptr);
  Image image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t* cairo = cairo_create(image.surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  EXPECT_TRUE(rsvg_handle_render_document(handle, cairo, &viewport, &failure));
  cairo_destroy(cairo);
  g_object_unref(handle);
  return image;
}

std::string Png(const sim::Document& document, const app::picture::PngOptions& options = {},
                const sim::Design* design = nullptr) {
  app::picture::Progress quiet(nullptr, "");
  std::string png, error;
  EXPECT_TRUE(app::picture::DrawPng(document, options, design, quiet, &png, &error)) << error;
  return png;
}

std::string Pdf(const sim::Document& document, const Colour& background = {}, const sim::Design* design = nullptr) {
  app::picture::Progress quiet(nullptr, "");
  std::ostringstream out;
  std::string error;
  EXPECT_TRUE(app::picture::WritePdf(document, background, design, quiet, out, &error)) << error;
  return out.str();
}

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xff); }

// Where a page point (y up) lands in an image of the document's page.
void PagePointToImage(const sim::Document& document, const Image& image, double x, double y, int* px, int* py) {
  app::picture::Page page;
  std::string error;
  ASSERT_TRUE(app::picture::PageOf(document, &page, &error));
  const double scale = std::min(image.width() / page.width, image.height() / page.height);
  *px = static_cast<int>((x - page.left) * scale + (image.width() - page.width * scale) / 2);
  *py = static_cast<int>((page.top - y) * scale + (image.height() - page.height * scale) / 2);
}

// --- the PNG image ------------------------------------------------------------

TEST(PicturePng, MatchesLibrsvgDrawingTheSvg) {
  sim::Document document;
  FillArrangement(document);
  std::ostringstream svg;
  sim::WriteSvg(document, svg);
  for (const int width : {0, 1600}) {
    SCOPED_TRACE("width " + std::to_string(width));
    app::picture::PngOptions options;
    options.width = width;
    const Image ours = DecodePng(Png(document, options));
    const Image theirs = DrawSvgWithLibrsvg(svg.str(), ours.width(), ours.height());
    double difference = 0;
    size_t far = 0, painted = 0;
    for (int y = 0; y < ours.height(); ++y)
      for (int x = 0; x < ours.width(); ++x) {
        const uint32_t a = ours.At(x, y), b = theirs.At(x, y);
        if (b >> 24) ++painted;
        int worst = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const int d = std::abs(Channel(a, shift) - Channel(b, shift));
          difference += d;
          worst = std::max(worst, d);
        }
        if (worst > 96) ++far;
      }
    const double pixels = double(ours.width()) * ours.height();
    EXPECT_GT(painted, pixels / 20) << "the arrangement covers a good part of the picture";
    EXPECT_LT(difference / (pixels * 4), 1.5) << "mean difference per channel";
    EXPECT_LT(far, painted / 200) << "pixels far from librsvg's";
  }
}

TEST(PicturePng, EachSymbolKeepsItsOwnPaint) {
  // Two symbols whose artwork uses the same names for different gradients.
  const auto artwork = [](const char* colour) {
    return std::string("<defs><linearGradient id=\"") + sim::kIdMark + "g\"><stop offset=\"0\" stop-color=\"" +
           colour + "\"/><stop offset=\"1\" stop-color=\"" + colour + "\"/></linearGradient></defs>" +
           "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"url(#" + sim::kIdMark + "g)\"/>";
  };
  sim::Document document;
  document.SetReceivingLayer(static_cast<uint32_t>(document.AddLayer("Layer 1")));
  document.AddSymbol("red", artwork("#ff0000"), sim::Bounds{0, -20, 20, 0});
  document.AddSymbol("blue", artwork("#0000ff"), sim::Bounds{0, -20, 20, 0});
  struct Case {
    uint32_t symbol;
    double x, y;
    uint32_t colour;  // opaque ARGB
  };
  const Case cases[] = {{0, 0, 0, 0xffff0000u}, {1, 60, 0, 0xff0000ffu}, {0, 120, 30, 0xffff0000u},
                        {1, 30, 60, 0xff0000ffu}};
  for (const Case& c : cases) Place(document, c.symbol, Placement(1, 1, 0, 0, c.x, c.y));
  const Image image = DecodePng(Png(document));
  for (const Case& c : cases) {
    int px = 0, py = 0;
    PagePointToImage(document, image, c.x, c.y, &px, &py);
    EXPECT_EQ(image.At(px, py), c.colour) << "symbol " << c.symbol << " at " << c.x << "," << c.y;
  }
}

TEST(PicturePng, BackgroundFillsThePageAndIsTransparentByDefault) {
  sim::Document document;
  sim::LoadDefaultDocument(document);
  Place(document, 0, Placement(1, 1, 0, 0, 0, 0));
  struct Case {
    const char* background;
    uint32_t corner;  // premultiplied ARGB
  };
  const Case cases[] = {{"", 0x00000000u},
                        {"white", 0xffffffffu},
                        {"#102030", 0xff102030u},
                        {"#ff000080", 0x80800000u},
                        {"transparent", 0x00000000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    app::picture::PngOptions options;
    if (*c.background) options.background = *app::picture::ParseColour(c.background);
    const Image image = DecodePng(Png(document, options));
    EXPECT_EQ(image.At(0, 0), c.corner);
    EXPECT_EQ(image.At(image.width() - 1, image.height() - 1), c.corner);
    // The symbol is painted over the background, in the page's centre.
    EXPECT_EQ(image.At(image.width() / 2, image.height() / 2) >> 24, 0xffu);
  }
}

// The image is drawn and encoded in bands of rows: whatever their height,
// the file's bytes are those of the image drawn whole. The arrangement
// has art across the bands' edges, symbols sampled from rasters and, at
// the larger widths, symbols too large for a raster, drawn by cairo.
TEST(PicturePng, BandsGiveTheBytesOfTheWholeImage) {
  sim::Document document;
  FillArrangement(document);
  struct Case {
    int width;
    const char* background;
    std::vector<int> rows;  // the bands' heights to try; 0: the image's height less one
  };
  const Case cases[] = {{300, "", {1, 7, 0}}, {1600, "#ffeecc", {1, 64}}, {6000, "", {97, 0}}};
  for (const Case& c : cases) {
    app::picture::PngOptions options;
    options.width = c.width;
    if (*c.background) options.background = *app::picture::ParseColour(c.background);
    options.bandBytes = size_t{1} << 40;  // one band
    const std::string whole = Png(document, options);
    const Image image = DecodePng(whole);
    ASSERT_EQ(image.width(), c.width);
    const size_t rowBytes = static_cast<size_t>(c.width) * 4;
    for (const int given : c.rows) {
      const size_t rows = static_cast<size_t>(given == 0 ? image.height() - 1 : given);
      SCOPED_TRACE("width " + std::to_string(c.width) + ", bands of " + std::to_string(rows) + " rows");
      options.bandBytes = rows * rowBytes;
      ASSERT_EQ(app::picture::BandRows(c.width, image.height(), options.bandBytes), static_cast<int>(rows));
      const std::string banded = Png(document, options);
      EXPECT_EQ(banded.size(), whole.size());
      EXPECT_TRUE(banded == whole) << "the banded image differs";
    }
  }
}

// The rows are deflated in pieces on several threads: the file's IDAT
// chunks, each with its own check, hold one zlib stream that inflates whole
// (zlib checks its sum of all the rows) into every row, each led by its
// filter byte.
TEST(PicturePng, PiecesMakeOneStreamOfEveryRow) {
  sim::Document document;
  FillArrangement(document);
  app::picture::PngOptions options;
  options.width = 2000;
  const std::string png = Png(document, options);
  const Image image = DecodePng(png);
  const size_t rowBytes = static_cast<size_t>(image.width()) * 4 + 1;
  std::string stream;
  int idats = 0;
  for (size_t at = 8; at + 12 <= png.size();) {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png[i])); };
    const uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    ASSERT_LE(at + 12 + length, png.size());
    const uint32_t check = byte(at + 8 + length) << 24 | byte(at + 9 + length) << 16 |
                           byte(at + 10 + length) << 8 | byte(at + 11 + length);
    EXPECT_EQ(check, crc32_z(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4));
    if (png.compare(at + 4, 4, "IDAT") == 0) {
      stream.append(png, at + 8, length);
      ++idats;
    }
    at += 12 + length;
  }
  EXPECT_GT(idats, 2);
  std::string rows(rowBytes * static_cast<size_t>(image.height()) + 1, '\x7f');
  z_stream z{};
  ASSERT_EQ(inflateInit(&z), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(rows.data());
  z.avail_out = static_cast<uInt>(rows.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.total_out, rows.size() - 1);
  EXPECT_EQ(z.avail_in, 0u);
  inflateEnd(&z);
  for (size_t at = 0; at + 1 < rows.size(); at += rowBytes) ASSERT_LE(static_cast<uint8_t>(rows[at]), 4) << at;
}

TEST(PicturePng, OneRasterServesEveryTurnAndPlace) {
  sim::Document document;
  sim::LoadDefaultDocument(document);
  app::picture::SymbolDrawings drawings;
  std::string error;
  ASSERT_TRUE(drawings.Draw(document, &error)) << error;
  Image image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 400));
  app::picture::SymbolRasters rasters(drawings, image.surface);
  for (int i = 0; i < 720; ++i) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, 20 + (i * 37) % 360, 20 + (i * 91) % 360);
    cairo_matrix_rotate(&m, i * 0.5 * 3.14159265358979 / 180);
    if (i % 2) cairo_matrix_scale(&m, -1, 1);  // reflections too
    rasters.Place(0, m);
  }
  rasters.Finish();
  EXPECT_EQ(rasters.rasterCount(), 1u);
  // Sizes over an octave share a handful of rasters.
  for (int i = 0; i < 100; ++i) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, 200, 200);
    cairo_matrix_scale(&m, 1 + i / 100.0, 1 + i / 100.0);
    rasters.Place(1, m);
  }
  EXPECT_LE(rasters.rasterCount(), 1u + 5u);
}

TEST(PicturePng, ArtFlatterThanAPixelPaintsNothingAndHarmsNothing) {
  // Matrices a hostile parameter record can give: flattened, vanishing,
  // thinner than any pixel. The art beside them is still drawn.
  struct Case {
    const char* name;
    RealMatrix matrix;
  };
  const Case cases[] = {
      {"flattened", {0, 0, 0, 0, 30, 0}},
      {"a line", {1, 0, 0, 0, 30, 0}},
      {"vanishing", {1e-30f, 0, 0, 1e-30f, 30, 0}},
      {"thin across", {1, 0, 0, 1e-12f, 30, 0}},
      {"thin and turned", {0.7f, 0.7f, -7e-13f, 7e-13f, 30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Document document;
    sim::LoadDefaultDocument(document);
    Place(document, 1, Placement(1, 1, 0, 0, 0, 0));
    Place(document, 0, c.matrix);
    const Image image = DecodePng(Png(document));
    int px = 0, py = 0;
    PagePointToImage(document, image, 0, 0, &px, &py);
    EXPECT_EQ(image.At(px, py) >> 24, 0xffu) << "the square beside it";
    PagePointToImage(document, image, 30, 0, &px, &py);
    EXPECT_EQ(image.At(px, py) >> 24, 0u) << "nothing where the flat art lies";
    EXPECT_EQ(Pdf(document).substr(0, 5), "%PDF-");
  }
}

// The text chunks of a PNG file: keyword -> text.
std::vector<std::pair<std::string, std::string>> TextChunks(const std::string& png) {
  std::vector<std::pair<std::string, std::string>> chunks;
  for (size_t at = 8; at + 8 <= png.size();) {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png[i])); };
    const uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    const std::string type = png.substr(at + 4, 4);
    if (type == "tEXt") {
      const std::string data = png.substr(at + 8, length);
      const size_t zero = data.find('\0');
      chunks.emplace_back(data.substr(0, zero), data.substr(zero + 1));
    }
    if (type == "IDAT" && chunks.empty()) chunks.emplace_back("IDAT before text", "");
    at += 12 + length;
  }
  return chunks;
}

sim::Design ExampleDesign() {
  sim::Design design;
  design.seed = 7;
  design.values = {{"gap.x", "20"}, {"jitter.x", "5"}, {"fill", "fill alternate slots"}, {"note", "a \"quoted\" one"}};
  design.symbols = {"Circle", "Square"};
  return design;
}

TEST(PicturePng, RecordsTheDesignInTextChunks) {
  sim::Document document;
  sim::LoadDefaultDocument(document);
  Place(document, 0, Placement(1, 1, 0, 0, 0, 0));
  const sim::Design design = ExampleDesign();
  const auto chunks = TextChunks(Png(document, {}, &design));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Software", "quillane " QUILLANE_VERSION_TEXT},
      {"quillane:seed", "7"},
      {"quillane:parameters",
       R"({"gap.x":"20","jitter.x":"5","fill":"fill alternate slots","note":"a \"quoted\" one"})"},
      {"quillane:symbols", R"(["Circle","Square"])"}};
  EXPECT_EQ(chunks, expected);
  EXPECT_TRUE(TextChunks(Png(document)).empty() || TextChunks(Png(document))[0].first == "IDAT before text");
}

// --- the image's size ---------------------------------------------------------

TEST(PictureSize, FollowsTheWidthOrResolutionAndRefusesTooLarge) {
  struct Case {
    double pageWidth, pageHeight;
    int width;
    double dpi;
    int expectWidth, expectHeight;  // 0: refused
  };
  const Case cases[] = {
      {300, 200, 0, 0, 300, 200},           // one pixel per point
      {8192, 1024, 0, 0, 4096, 512},        // the default cap on the longer side
      {1024, 8192, 0, 0, 512, 4096},
      {8192, 1024, 6000, 0, 6000, 750},     // a width lifts the cap
      {8192, 1024, 0, 144, 16384, 2048},    // so does a resolution
      {300, 200, 0, 300, 1250, 833},
      {20000, 100, 0, 144, 0, 0},           // 40000 pixels wide
      {100, 20000, 200, 0, 0, 0},           // 40000 pixels high
      {100, 100, 32767, 0, 32767, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pageWidth) + " x " + std::to_string(c.pageHeight) + " width " +
                 std::to_string(c.width) + " dpi " + std::to_string(c.dpi));
    app::picture::Page page{0, 0, c.pageWidth, c.pageHeight};
    app::picture::ImageSize size;
    std::string error;
    const bool chosen = app::picture::ChooseImageSize(page, c.width, c.dpi, &size, &error);
    if (c.expectWidth == 0) {
      EXPECT_FALSE(chosen);
      EXPECT_NE(error.find("32767"), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(chosen) << error;
    EXPECT_EQ(size.width, c.expectWidth);
    EXPECT_EQ(size.height, c.expectHeight);
  }
}

TEST(PictureColour, ReadsNamesAndHexAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool valid;
    double red, green, blue, alpha;
  };
  const Case cases[] = {
      {"white", true, 1, 1, 1, 1},       {"WHITE", true, 1, 1, 1, 1},       {"black", true, 0, 0, 0, 1},
      {"#ff8000", true, 1, 128 / 255.0, 0, 1}, {"#FF800080", true, 1, 128 / 255.0, 0, 128 / 255.0},
      {"#f80", true, 1, 136 / 255.0, 0, 1}, {"transparent", true, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},           {"#", false, 0, 0, 0, 0},          {"#12345", false, 0, 0, 0, 0},
      {"#gg0000", false, 0, 0, 0, 0},    {"whit", false, 0, 0, 0, 0},       {"ff0000", false, 0, 0, 0, 0},
      {"#ff00001", false, 0, 0, 0, 0},   {"rgb(1,2,3)", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto colour = app::picture::ParseColour(c.text);
    ASSERT_EQ(colour.has_value(), c.valid);
    if (!colour) continue;
    EXPECT_DOUBLE_EQ(colour->red, c.red);
    EXPECT_DOUBLE_EQ(colour->green, c.green);
    EXPECT_DOUBLE_EQ(colour->blue, c.blue);
    EXPECT_DOUBLE_EQ(colour->alpha, c.alpha);
  }
}

// --- the PDF page --------------------------------------------------------------

// pdftoppm's picture of the PDF at 72 dpi (one pixel per point).
Image RenderPdf(const std::string& pdf) {
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/page.pdf", pdf);
  const std::string command = "pdftoppm -png -r 72 -singlefile " + folder + "/page.pdf " + folder + "/page";
  EXPECT_EQ(std::system(command.c_str()), 0) << command << " (pdftoppm comes with poppler-utils)";
  return DecodePng(test::ReadFile(folder + "/page.png"));
}

// What pdfinfo says of the PDF (its standard output), or an empty text when it cannot read it.
std::string PdfInfo(const std::string& pdf) {
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/info.pdf", pdf);
  const std::string command = "pdfinfo " + folder + "/info.pdf";
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command << " (pdfinfo comes with poppler-utils)";
  return text;
}

TEST(PicturePdf, OpensAndPlacesEachSymbolWithItsPaint) {
  sim::Document document;
  sim::LoadDefaultDocument(document);
  // Small art beside the symbols looked at, piled on a small patch, so that
  // the page's content is split into several streams.
  for (size_t i = 0; i < 2 * app::picture::kArtPerStream + 100; ++i)
    Place(document, static_cast<uint32_t>(i % 6),
          Placement(0.2, 0.2, 0, 0, -60 - double(i % 40) * 5, double((i / 40) % 20) * 5));
  std::vector<std::pair<double, double>> places;
  for (int i = 0; i < 6; ++i) places.emplace_back(i * 50.0, (i % 2) * 40.0);
  for (uint32_t i = 0; i < places.size(); ++i)
    Place(document, i, Placement(1.5, 1.5, 0, 0, places[i].first, places[i].second));
  const std::string pdf = Pdf(document, *app::picture::ParseColour("white"));
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  const Image fromPdf = RenderPdf(pdf);
  const Image fromPng = DecodePng(Png(document, {}));
  app::picture::Page page;
  std::string error;
  ASSERT_TRUE(app::picture::PageOf(document, &page, &error));
  EXPECT_NEAR(fromPdf.width(), page.width, 1);
  EXPECT_NEAR(fromPdf.height(), page.height, 1);
  // Each symbol's own colour at its centre, as the PNG image has it.
  for (const auto& [x, y] : places) {
    int px = 0, py = 0;
    PagePointToImage(document, fromPdf, x, y, &px, &py);
    const uint32_t pdfPixel = fromPdf.At(px, py), pngPixel = fromPng.At(px, py);
    SCOPED_TRACE("at " + std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(pngPixel >> 24, 0xffu);
    for (int shift = 0; shift < 24; shift += 8) EXPECT_NEAR(Channel(pdfPixel, shift), Channel(pngPixel, shift), 8);
  }
  EXPECT_EQ(fromPdf.At(1, 1) & 0xffffffu, 0xffffffu) << "the white background";
}

// The PDF's page as pdftoppm draws it is the PNG's picture: compared whole,
// at a low resolution, for an arrangement of turned, stretched, mirrored and
// sheared art, and for symbols with a gradient and a blur (which the PDF
// holds as a raster, as cairo embeds it).
TEST(PicturePdf, ThePageIsThePngPicture) {
  const std::string blurred = std::string("<defs><linearGradient id=\"") + sim::kIdMark +
                              "g\"><stop offset=\"0\" stop-color=\"#ff8800\"/><stop offset=\"1\" "
                              "stop-color=\"#0044cc\"/></linearGradient><filter id=\"" + sim::kIdMark +
                              "b\" x=\"-0.5\" y=\"-0.5\" width=\"2\" height=\"2\"><feGaussianBlur "
                              "stdDeviation=\"3\"/></filter></defs><circle cx=\"20\" cy=\"20\" r=\"14\" "
                              "fill=\"url(#" + sim::kIdMark + "g)\" filter=\"url(#" + sim::kIdMark +
                              "b)\"/><rect x=\"4\" y=\"30\" width=\"32\" height=\"8\" fill=\"#226622\"/>";
  struct Case {
    const char* name;
    bool withBlur;
  };
  for (const Case& c : {Case{"built-in symbols", false}, Case{"a gradient and a blur", true}}) {
    SCOPED_TRACE(c.name);
    sim::Document document;
    FillArrangement(document);
    if (c.withBlur) {
      const uint32_t symbol = document.AddSymbol("blurred", blurred, sim::Bounds{0, -40, 40, 0});
      for (int i = 0; i < 40; ++i)
        Place(document, symbol, Placement(0.6 + 0.1 * (i % 5), 0.8, i * 31.0, 0, (i % 8) * 70.0, (i / 8) * 90.0));
    }
    const Colour white = *app::picture::ParseColour("white");
    app::picture::PngOptions options;
    options.dpi = 24;
    options.background = white;
    const Image fromPng = DecodePng(Png(document, options));
    const std::string folder = test::TestFolder();
    test::WriteFile(folder + "/whole.pdf", Pdf(document, white));
    const std::string command = "pdftoppm -png -r 24 -singlefile " + folder + "/whole.pdf " + folder + "/whole";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Image fromPdf = DecodePng(test::ReadFile(folder + "/whole.png"));
    ASSERT_NEAR(fromPdf.width(), fromPng.width(), 1);
    ASSERT_NEAR(fromPdf.height(), fromPng.height(), 1);
    const int width = std::min(fromPdf.width(), fromPng.width()), height = std::min(fromPdf.height(), fromPng.height());
    double difference = 0;
    size_t far = 0, inked = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t a = fromPdf.At(x, y), b = fromPng.At(x, y);
        if ((b & 0xffffffu) != 0xffffffu) ++inked;
        int worst = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const int d = std::abs(Channel(a, shift) - Channel(b, shift));
          difference += d;
          worst = std::max(worst, d);
        }
        if (worst > 96) ++far;
      }
    const double pixels = double(width) * height;
    EXPECT_GT(inked, pixels / 20) << "the art covers a good part of the page";
    // The PNG samples rasters of the symbols bilinearly and pdftoppm draws
    // vectors: edges differ by a little everywhere, a lost or misplaced
    // symbol by a lot in many pixels.
    EXPECT_LT(difference / (pixels * 3), 7.0) << "mean difference per channel";
    EXPECT_LT(far, inked / 50) << "pixels far from the PNG's";
  }
}

TEST(PicturePdf, EachSymbolIsWrittenOnceWhateverTheCount) {
  // The built-in symbols and one with a large artwork (a long path).
  std::string path = "<path fill=\"#336699\" d=\"M0 0";
  for (int i = 0; i < 400; ++i) path += " L" + std::to_string(i % 40) + " " + std::to_string((i * 7) % 40);
  path += "Z\"/>";
  const auto pdfWith = [&](int count) {
    sim::Document document;
    sim::LoadDefaultDocument(document);
    document.AddSymbol("long", path, sim::Bounds{0, -40, 40, 0});
    const uint32_t symbols = static_cast<uint32_t>(document.symbols().size());
    for (int i = 0; i < count; ++i)
      Place(document, static_cast<uint32_t>(i) % symbols, Placement(1, 1, i * 10.0, 0, (i % 50) * 30.0, (i / 50) * 30.0));
    return Pdf(document).size();
  };
  const size_t small = pdfWith(70), large = pdfWith(2870);
  const double perInstance = double(large - small) / (2870 - 70);
  EXPECT_LT(perInstance, 80) << small << " bytes for 70 instances, " << large << " for 2870";
  EXPECT_LT(double(path.size()) / 7, perInstance * 100) << "the check can tell a symbol's size from an instance's";
}

TEST(PicturePdf, RecordsTheDesignInItsMetadata) {
  sim::Document document;
  sim::LoadDefaultDocument(document);
  Place(document, 0, Placement(1, 1, 0, 0, 0, 0));
  const sim::Design design = ExampleDesign();
  // The metadata as pdfinfo reads it (the file keeps its objects compressed).
  const std::string info = PdfInfo(Pdf(document, {}, &design));
  for (const std::string& text : {std::string("Creator:         quillane " QUILLANE_VERSION_TEXT "\n"),
                                  std::string("Subject:         seed 7\n"),
                                  std::string("Keywords:        gap.x=20; jitter.x=5; fill=fill alternate slots; "
                                              "note=a \"quoted\" one\n")})
    EXPECT_NE(info.find(text), std::string::npos) << text << " in\n" << info;
  EXPECT_EQ(PdfInfo(Pdf(document)).find("seed 7"), std::string::npos);
}

// The numbers of the page's content as PDF reads them back.
TEST(PicturePdf, WritesNumbersAsPdfReals) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  for (const Case& c : {Case{0, 4, "0"}, Case{-0.00001, 4, "0"}, Case{1, 4, "1"}, Case{-1, 2, "-1"},
                        Case{0.25, 4, ".25"}, Case{-0.25, 4, "-.25"}, Case{0.05, 2, ".05"}, Case{12.3456789, 4, "12.3457"},
                        Case{12.3456789, 2, "12.35"}, Case{100, 2, "100"}, Case{1e20, 2, "100000000000000000000.00"},
                        Case{-27950.125, 2, "-27950.13"}, Case{0.99999, 4, "1"}}) {
    std::string text;
    app::picture::AppendReal(text, c.value, c.decimals);
    EXPECT_EQ(text, c.text) << c.value << " to " << c.decimals << " places";
  }
  std::string line;
  app::picture::AppendPlacement(line, RealMatrix{0.5f, -0.866f, 0.866f, 0.5f, 120.25f, -3.5f}, "S3");
  EXPECT_EQ(line, "q .5 -.866 .866 .5 120.25 -3.5 cm /S3 Do Q\n");
}

// --page and --orientation: paper sizes, the art scaled into the margin,
// and pages too large for PDF readers scaled down with a note.
TEST(PicturePage, PaperSizesAndOrientation) {
  struct Case {
    const char* size;
    const char* orientation;
    double width, height;  // the page in points; 0: the art's own frame
  };
  sim::Document document;
  sim::LoadDefaultDocument(document);
  // Art 400 pt wide and 100 pt tall, from (-10, -10) to (390, 90) (the
  // symbols are 20 pt squares).
  Place(document, 0, Placement(1, 1, 0, 0, 0, 0));
  Place(document, 1, Placement(1, 1, 0, 0, 380, 80));
  app::picture::Page fitted;
  std::string error, note;
  ASSERT_TRUE(app::picture::PageOf(document, &fitted, &error));
  for (const Case& c : {Case{"fit", "auto", 0, 0}, Case{"a4", "auto", 841.89, 595.28},
                        Case{"A4", "portrait", 595.28, 841.89}, Case{"letter", "landscape", 792, 612},
                        Case{"tabloid", "auto", 1224, 792}, Case{"a3", "portrait", 841.89, 1190.55},
                        Case{"300x200mm", "auto", 850.39, 566.93}, Case{"8.5inx11in", "portrait", 612, 792},
                        Case{"300x200", "portrait", 200, 300}, Case{"200x300", "auto", 200, 300}}) {
    SCOPED_TRACE(std::string(c.size) + " " + c.orientation);
    app::picture::PageChoice choice;
    ASSERT_TRUE(app::picture::ParsePageSize(c.size, &choice, &error)) << error;
    ASSERT_TRUE(app::picture::ParseOrientation(c.orientation, &choice, &error)) << error;
    app::picture::Page page;
    ASSERT_TRUE(app::picture::PageOf(document, choice, &page, &note, &error)) << error;
    EXPECT_EQ(note, "");
    if (c.width == 0) {
      EXPECT_EQ(page.scale, 1);
      EXPECT_EQ(page.width, fitted.width);
      EXPECT_EQ(page.left, fitted.left);
      continue;
    }
    EXPECT_NEAR(page.paperWidth(), c.width, 0.01);
    EXPECT_NEAR(page.paperHeight(), c.height, 0.01);
    // The art's frame (400 x 100 pt) fits inside the margin, touching it on one side.
    const double margin = std::min(app::picture::kPaperMargin, std::min(c.width, c.height) / 10);
    const double artWidth = 400 * page.scale, artHeight = 100 * page.scale;
    // (The table's sizes are rounded to 0.01 pt.)
    EXPECT_LE(artWidth, c.width - 2 * margin + 0.02);
    EXPECT_LE(artHeight, c.height - 2 * margin + 0.02);
    EXPECT_TRUE(std::abs(artWidth - (c.width - 2 * margin)) < 0.02 ||
                std::abs(artHeight - (c.height - 2 * margin)) < 0.02);
    // Centred: the frame's centre (190, 40) is the page's.
    EXPECT_NEAR(page.left + page.width / 2, 190, 1e-6);
    EXPECT_NEAR(page.top - page.height / 2, 40, 1e-6);
  }
  for (const char* bad : {"a5", "", "x", "0x100", "100x", "-5x10", "10x10furlong", "nanx5", "infx5"}) {
    app::picture::PageChoice choice;
    EXPECT_FALSE(app::picture::ParsePageSize(bad, &choice, &error)) << bad;
    EXPECT_NE(error.find("a4, a3, letter, tabloid"), std::string::npos) << error;
  }
  app::picture::PageChoice choice;
  EXPECT_FALSE(app::picture::ParseOrientation("sideways", &choice, &error));

  // A page beyond what PDF readers accept: scaled down to it, and said.
  Place(document, 2, Placement(1, 1, 0, 0, 30000, 0));
  choice = {};
  choice.largestSide = app::picture::kLargestPdfSide;
  app::picture::Page page;
  ASSERT_TRUE(app::picture::PageOf(document, choice, &page, &note, &error)) << error;
  EXPECT_NEAR(page.paperWidth(), app::picture::kLargestPdfSide, 1e-6);
  EXPECT_NEAR(page.scale, 14400.0 / 30040, 1e-9);
  EXPECT_NE(note.find("30040 x 120 pt"), std::string::npos) << note;
  EXPECT_NE(note.find("scaled down to 14400 x 58 pt"), std::string::npos) << note;
}

// The PDF on a paper size: pdfinfo reads the paper, and the art is drawn
// inside the margin where the page's scale puts it.
TEST(PicturePdf, DrawsTheArtOnAPaperSize) {
  sim::Document document;
  sim::LoadDefaultDocument(document);
  Place(document, 0, Placement(1, 1, 0, 0, 0, 0));      // a red circle at the left
  Place(document, 1, Placement(1, 1, 0, 0, 380, 80));   // a blue square at the right, higher
  app::picture::PageChoice choice;
  std::string error, note;
  ASSERT_TRUE(app::picture::ParsePageSize("a4", &choice, &error));
  app::picture::Page page;
  ASSERT_TRUE(app::picture::PageOf(document, choice, &page, &note, &error));
  app::picture::Progress quiet(nullptr, "");
  std::ostringstream out;
  ASSERT_TRUE(app::picture::WritePdf(document, page, *app::picture::ParseColour("white"), nullptr, quiet, out, &error))
      << error;
  EXPECT_NE(PdfInfo(out.str()).find("Page size:       841.89 x 595.276 pts (A4)"), std::string::npos)
      << PdfInfo(out.str());
  const Image image = RenderPdf(out.str());
  ASSERT_EQ(image.width(), 842);
  // Where a document point lands on the paper (72 dpi: a pixel per point, y down).
  const auto at = [&](double x, double y) {
    return image.At(static_cast<int>((x - page.left) * page.scale), static_cast<int>((page.top - y) * page.scale));
  };
  EXPECT_GT(Channel(at(0, 0), 16), 200) << "red at the circle's centre";
  EXPECT_LT(Channel(at(0, 0), 0), 120);
  EXPECT_GT(Channel(at(380, 80), 0), 150) << "blue at the square's centre";
  EXPECT_LT(Channel(at(380, 80), 16), 120);
  EXPECT_EQ(at(190, 40) & 0xffffffu, 0xffffffu) << "white between them";
  EXPECT_EQ(image.At(10, 10) & 0xffffffu, 0xffffffu) << "white in the margin";
}

// --- quillane render's picture options -------------------------------------------

TEST(RenderPictures, WritesPngAndPdfBesideTheSvgQuietlyOffATerminal) {
  const std::string folder = test::TestFolder();
  const auto result = RunQuillane("render --preset 12 --seed 1 -o " + folder + "/g.svg --png " + folder +
                                  "/g.png --pdf " + folder + "/g.pdf --background white --dpi 144");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(test::ReadFile(folder + "/g.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(test::ReadFile(folder + "/g.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(result.err.find('%'), std::string::npos) << "no progress where standard error is no terminal";
  // 144 dpi: two pixels per point of the SVG's page.
  const Image image = DecodePng(test::ReadFile(folder + "/g.png"));
  const std::string svg = test::ReadFile(folder + "/g.svg");
  const size_t at = svg.find("width=\"", svg.find("<svg"));
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(image.width(), 2 * std::atof(svg.c_str() + at + 7), 1);
}

TEST(RenderPictures, RefusesBadOptionsBeforeWritingAnything) {
  struct Case {
    const char* options;
    const char* said;
  };
  const Case cases[] = {
      {"--background whit", "not a colour"},
      {"--background '#12345'", "not a colour"},
      {"--dpi 0", "--dpi takes a number above 0"},
      {"--dpi -3", "--dpi"},
      {"--dpi abc", "--dpi takes a number above 0"},
      {"--png-width 0", "--png-width"},
      {"--png-width 40000", "--png-width"},
      {"--png-width 300 --dpi 100", "excludes"},
      {"--dpi 50000", "32767"},
      {"--page a5", "--page: 'a5' is not a page size: give a4, a3, letter, tabloid"},
      {"--page 100x", "is not a page size"},
      {"--orientation up", "--orientation: 'up' is not an orientation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string folder = test::TestFolder();
    const auto result = RunQuillane("render --preset 12 --seed 1 -o " + folder + "/g.svg --png " + folder +
                                    "/g.png --pdf " + folder + "/g.pdf " + c.options);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_TRUE(test::FilesIn(folder).empty()) << "nothing written";
  }
}

TEST(RenderPictures, APdfThatCannotBeDrawnSaysWhyAndIsNotWritten) {
  sim::Document document;
  sim::LoadDefaultDocument(document);
  const uint32_t broken = document.AddSymbol("broken", "<path d=\"M0 0 L9 9\" <", sim::Bounds{0, -20, 20, 0});
  Place(document, broken, Placement(1, 1, 0, 0, 0, 0));
  const std::string folder = test::TestFolder();
  const std::string path = folder + "/g.pdf";
  std::string note, error;
  sim::FileWriter writer = app::FindOutputFormat("pdf")->makeWriter({document}, &note, &error);
  ASSERT_TRUE(writer) << error;
  EXPECT_FALSE(sim::WriteAllOrNothing({{path, writer}}, &error));
  EXPECT_EQ(error.rfind("cannot write " + path + ": symbol \"broken\": librsvg cannot read its artwork", 0), 0u)
      << error;
  EXPECT_TRUE(test::FilesIn(folder).empty());
}

// A paper size as pdfinfo and the PNG's size show it; a page beyond what
// PDF readers accept scaled down with a note on standard error.
TEST(RenderPictures, PlacesTheArtOnThePageAsked) {
  struct Case {
    const char* options;
    const char* pageSize;  // as pdfinfo says it
    int pngWidth, pngHeight;
    const char* said;
  };
  const Case cases[] = {
      {"--page a4", "Page size:       595.276 x 841.89 pts (A4)", 74, 105, ""},  // the art is taller than wide
      {"--page a4 --orientation landscape", "Page size:       841.89 x 595.276 pts (A4)", 105, 74, ""},
      {"--page letter --orientation portrait", "Page size:       612 x 792 pts (letter)", 77, 99, ""},
      {"--page 16000x1000pt", "Page size:       14400 x 900 pts", 2000, 125,
       "--pdf: the page would be 16000 x 1000 pt, more than the 14400 pt a side that PDF readers accept: scaled "
       "down to 14400 x 900 pt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string folder = test::TestFolder();
    const auto result = RunQuillane("render --preset 12 --seed 1 -o " + folder + "/g.svg --png " + folder +
                                    "/g.png --dpi 9 --pdf " + folder + "/g.pdf " + c.options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Read before PdfInfo, which uses the test's folder.
    const std::string pdf = test::ReadFile(folder + "/g.pdf");
    const Image png = DecodePng(test::ReadFile(folder + "/g.png"));
    const std::string info = PdfInfo(pdf);
    EXPECT_NE(info.find(c.pageSize), std::string::npos) << info;
    EXPECT_EQ(png.width(), c.pngWidth);
    EXPECT_EQ(png.height(), c.pngHeight);
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
}

}  // namespace
