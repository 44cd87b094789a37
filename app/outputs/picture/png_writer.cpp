#include "app/outputs/picture/png_writer.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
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

// A PNG encoder fed rows as they are drawn. libpng reports errors through
// a long jump: every call into it is made from a function that sets the
// jump point, and the message is kept.
class RowEncoder {
 public:
  explicit RowEncoder(std::string* bytes) : bytes_(bytes) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message_, OnError, OnWarning);
    info_ = png_ ? png_create_info_struct(png_) : nullptr;
  }
  ~RowEncoder() { png_destroy_write_struct(&png_, info_ ? &info_ : nullptr); }
  RowEncoder(const RowEncoder&) = delete;
  RowEncoder& operator=(const RowEncoder&) = delete;

  // The image's head: its size and the design's text chunks.
  bool Start(int width, int height, const sim::Design* design, std::string* error) {
    if (info_ == nullptr) {
      *error = "cannot start the PNG encoder";
      return false;
    }
    row_.resize(static_cast<size_t>(width) * 4);
    if (setjmp(png_jmpbuf(png_))) return Failed(error);
    png_set_write_fn(png_, bytes_, AppendBytes, NoFlush);
    // The fastest level; each row against its left neighbour (arrangements
    // repeat along rows, which deflate then finds).
    png_set_compression_level(png_, Z_BEST_SPEED);
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (design != nullptr) {
      texts_ = {"Software", SoftwareName(), "quillane:seed", std::to_string(design->seed), "quillane:parameters",
                ParametersJson(*design), "quillane:symbols", SymbolsJson(*design)};
      for (size_t i = 0; i < texts_.size(); i += 2) {
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = texts_[i].data();
        chunk.text = texts_[i + 1].data();
        chunk.text_length = texts_[i + 1].size();
        chunks_.push_back(chunk);
      }
      png_set_text(png_, info_, chunks_.data(), static_cast<int>(chunks_.size()));
    }
    png_write_info(png_, info_);
    return true;
  }
  // The rows of a band, in order, from cairo's image surface.
  bool Rows(cairo_surface_t* band, std::string* error) {
    const int width = cairo_image_surface_get_width(band), height = cairo_image_surface_get_height(band);
    const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(band));
    const int stride = cairo_image_surface_get_stride(band) / 4;
    if (setjmp(png_jmpbuf(png_))) return Failed(error);
    for (int y = 0; y < height; ++y) {
      StraightRow(pixels + static_cast<size_t>(y) * stride, width, row_.data());
      png_write_row(png_, row_.data());
    }
    return true;
  }
  bool End(std::string* error) {
    if (setjmp(png_jmpbuf(png_))) return Failed(error);
    png_write_end(png_, nullptr);
    return true;
  }

 private:
  bool Failed(std::string* error) {
    *error = "cannot make the PNG image: " + message_;
    return false;
  }

  std::string* bytes_;
  std::string message_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::vector<png_byte> row_;
  std::vector<std::string> texts_;
  std::vector<png_text> chunks_;
};

}  // namespace

int BandRows(int width, int height, size_t bandBytes) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  return static_cast<int>(std::clamp<size_t>(bandBytes / rowBytes, 1, static_cast<size_t>(height)));
}

bool DrawPng(const sim::Document& document, const PngOptions& options, const sim::Design* design,
             Progress& progress, std::string* png, std::string* error) {
  Page page;
  std::string note;
  if (!PageOf(document, options.page, &page, &note, error)) return false;
  ImageSize size;
  if (!ChooseImageSize(page, options.width, options.dpi, &size, error)) return false;
  SymbolDrawings drawings;
  if (!drawings.Draw(document, error)) return false;

  png->clear();
  RowEncoder encoder(png);
  if (!encoder.Start(size.width, size.height, design, error)) return false;

  const cairo_matrix_t toImage = PageToPicture(page, size.scale, size.dx, size.dy);
  std::vector<cairo_matrix_t> toSymbol;  // each symbol's drawing, centred, y up
  for (const sim::Symbol& symbol : document.symbols()) toSymbol.push_back(DrawingToSymbol(symbol));
  const int bandRows = BandRows(size.width, size.height, options.bandBytes);
  const size_t bands = static_cast<size_t>((size.height + bandRows - 1) / bandRows);
  const size_t total = document.liveArtCount() * bands;
  size_t done = 0;
  std::unique_ptr<SymbolRasters> rasters;  // its rasters serve every band
  const Colour& fill = options.background;
  for (int top = 0; top < size.height; top += bandRows) {
    const int rows = std::min(bandRows, size.height - top);
    cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, rows);
    if (cairo_surface_status(band) != CAIRO_STATUS_SUCCESS) {
      *error = "cannot make an image of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
               " pixels: " + cairo_status_to_string(cairo_surface_status(band));
      cairo_surface_destroy(band);
      return false;
    }
    // The band's pixels are the image's rows from top on: cairo draws in
    // the image's coordinates.
    cairo_surface_set_device_offset(band, 0, -top);
    if (fill.alpha > 0) {
      cairo_t* cairo = cairo_create(band);
      cairo_set_source_rgba(cairo, fill.red, fill.green, fill.blue, fill.alpha);
      cairo_paint(cairo);
      cairo_destroy(cairo);
    }
    if (rasters) rasters->SetBand(band, top);
    else rasters = std::make_unique<SymbolRasters>(drawings, band);
    document.ForEachArt([&](uint32_t, uint32_t, const sim::Art& art) {
      progress.Update(++done, total);
      if (!sim::Drawable(art) || art.symbol >= toSymbol.size()) return;
      rasters->Place(art.symbol, Then(Then(toSymbol[art.symbol], ArtMatrix(art)), toImage));
    });
    rasters->Finish();
    cairo_surface_flush(band);
    const bool encoded = encoder.Rows(band, error);
    cairo_surface_destroy(band);
    if (!encoded) return false;
  }
  rasters.reset();
  progress.Finish();
  return encoder.End(error);
}

}  // namespace app::picture
