#include "app/outputs/picture/png_writer.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <vector>

#include "app/outputs/picture/design_text.h"
#include "app/outputs/picture/page_geometry.h"
#include "app/outputs/picture/symbol_drawings.h"
#include "app/outputs/picture/symbol_rasters.h"
#include "sim/page_frame.h"

namespace app::picture {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// libpng reports errors through a long jump; the message is kept.
void OnError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Cairo's premultiplied native-endian ARGB into straight RGBA bytes.
void StraightRow(const uint32_t* in, int width, png_byte* out) {
  for (int x = 0; x < width; ++x, out += 4) {
    const uint32_t p = in[x];
    const uint32_t a = p >> 24;
    if (a == 0) {
      out[0] = out[1] = out[2] = out[3] = 0;
      continue;
    }
    const uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    out[0] = static_cast<png_byte>(a == 255 ? r : (r * 255 + a / 2) / a);
    out[1] = static_cast<png_byte>(a == 255 ? g : (g * 255 + a / 2) / a);
    out[2] = static_cast<png_byte>(a == 255 ? b : (b * 255 + a / 2) / a);
    out[3] = static_cast<png_byte>(a);
  }
}

bool Encode(cairo_surface_t* image, const sim::Design* design, std::string* bytes, std::string* error) {
  const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image));
  const int stride = cairo_image_surface_get_stride(image) / 4;
  std::string message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *error = "cannot start the PNG encoder";
    return false;
  }
  // Everything the jump may skip over lives outside this frame.
  std::vector<png_byte> row(static_cast<size_t>(width) * 4);
  std::vector<std::string> texts;
  std::vector<png_text> chunks;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *error = "cannot make the PNG image: " + message;
    return false;
  }
  png_set_write_fn(png, bytes, AppendBytes, NoFlush);
  // The fastest level; each row against its left neighbour (arrangements
  // repeat along rows, which deflate then finds).
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (design != nullptr) {
    texts = {"Software", SoftwareName(), "quillane:seed", std::to_string(design->seed), "quillane:parameters",
             ParametersJson(*design), "quillane:symbols", SymbolsJson(*design)};
    for (size_t i = 0; i < texts.size(); i += 2) {
      png_text chunk{};
      chunk.compression = PNG_TEXT_COMPRESSION_NONE;
      chunk.key = texts[i].data();
      chunk.text = texts[i + 1].data();
      chunk.text_length = texts[i + 1].size();
      chunks.push_back(chunk);
    }
    png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    StraightRow(pixels + static_cast<size_t>(y) * stride, width, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool DrawPng(const sim::Document& document, const PngOptions& options, const sim::Design* design,
             Progress& progress, std::string* png, std::string* error) {
  Page page;
  if (!PageOf(document, &page, error)) return false;
  ImageSize size;
  if (!ChooseImageSize(page, options.width, options.dpi, &size, error)) return false;
  SymbolDrawings drawings;
  if (!drawings.Draw(document, error)) return false;

  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    *error = "cannot make an image of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
             " pixels: " + cairo_status_to_string(cairo_surface_status(image));
    cairo_surface_destroy(image);
    return false;
  }
  const Colour& fill = options.background;
  if (fill.alpha > 0) {
    cairo_t* cairo = cairo_create(image);
    cairo_set_source_rgba(cairo, fill.red, fill.green, fill.blue, fill.alpha);
    cairo_paint(cairo);
    cairo_destroy(cairo);
  }

  const cairo_matrix_t toImage = PageToPicture(page, size.scale, size.dx, size.dy);
  std::vector<cairo_matrix_t> toSymbol;  // each symbol's drawing, centred, y up
  for (const sim::Symbol& symbol : document.symbols()) toSymbol.push_back(DrawingToSymbol(symbol));
  const size_t total = document.liveArtCount();
  size_t done = 0;
  {
    SymbolRasters rasters(drawings, image);
    document.ForEachArt([&](uint32_t, uint32_t, const sim::Art& art) {
      progress.Update(++done, total);
      if (!sim::Drawable(art) || art.symbol >= toSymbol.size()) return;
      rasters.Place(art.symbol, Then(Then(toSymbol[art.symbol], ArtMatrix(art)), toImage));
    });
    rasters.Finish();
  }
  cairo_surface_flush(image);
  png->clear();
  const bool encoded = Encode(image, design, png, error);
  cairo_surface_destroy(image);
  progress.Finish();
  return encoded;
}

}  // namespace app::picture
