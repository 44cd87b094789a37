#include "app/outputs/picture/png_writer.h"

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/outputs/picture/design_text.h"
#include "app/outputs/picture/page_geometry.h"
#include "app/outputs/picture/symbol_drawings.h"
#include "app/outputs/picture/symbol_rasters.h"
#include "sim/page_frame.h"

namespace app::picture {

namespace {

// Rows are deflated in pieces of about this many bytes, each on a thread
// of its own.
constexpr size_t kPieceBytes = size_t{1} << 20;
// Deflate's window: each piece starts with the previous piece's last bytes
// as its dictionary, so that it finds the same repeats as one stream would.
constexpr size_t kWindow = size_t{1} << 15;

// Cairo's premultiplied native-endian ARGB into straight RGBA bytes, in
// place: the row's bytes hold its pixels as cairo left them.
void StraightenRow(uint8_t* bytes, int width) {
  for (int x = 0; x < width; ++x, bytes += 4) {
    uint32_t p;
    std::memcpy(&p, bytes, 4);
    const uint32_t a = p >> 24;
    if (a == 0) {
      bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
      continue;
    }
    const uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    bytes[0] = static_cast<uint8_t>(a == 255 ? r : (r * 255 + a / 2) / a);
    bytes[1] = static_cast<uint8_t>(a == 255 ? g : (g * 255 + a / 2) / a);
    bytes[2] = static_cast<uint8_t>(a == 255 ? b : (b * 255 + a / 2) / a);
    bytes[3] = static_cast<uint8_t>(a);
  }
}

void AppendBig32(std::string* out, uint32_t value) {
  const char bytes[] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                        static_cast<char>(value)};
  out->append(bytes, 4);
}

// A chunk: its length, type, data and the check of type and data.
void AppendChunk(std::string* out, const char* type, const std::string& data) {
  AppendBig32(out, static_cast<uint32_t>(data.size()));
  const size_t at = out->size();
  out->append(type, 4);
  out->append(data);
  const auto* checked = reinterpret_cast<const Bytef*>(out->data() + at);
  AppendBig32(out, static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), checked, out->size() - at)));
}

// Rows of the image, each its filter byte (none) and its pixels, and the
// bytes before them that deflate may refer back to.
struct Piece {
  std::vector<uint8_t> rows;
  std::vector<uint8_t> dictionary;
  int width = 0;
  bool last = false;  // ends the stream
};

struct Deflated {
  std::string bytes;  // raw deflate, ending on a byte boundary (or the stream's end)
  uLong adler = 1;     // the check of the piece's rows
  size_t length = 0;   // their bytes
  bool last = false;
  bool ok = false;
};

// Straightens the piece's pixels and deflates it at the fastest level.
// Rows unfiltered: an arrangement repeats along its rows and down its
// columns, which deflate finds as such, and the finest (a million small
// turned instances) gains nothing from filtering, which costs time.
Deflated DeflatePiece(Piece piece) {
  Deflated out;
  const size_t rowBytes = static_cast<size_t>(piece.width) * 4 + 1;
  for (size_t at = 0; at + rowBytes <= piece.rows.size(); at += rowBytes)
    StraightenRow(piece.rows.data() + at + 1, piece.width);
  out.length = piece.rows.size();
  out.last = piece.last;
  out.adler = adler32_z(adler32_z(0, nullptr, 0), piece.rows.data(), piece.rows.size());
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
  if (!piece.dictionary.empty())
    deflateSetDictionary(&z, piece.dictionary.data(), static_cast<uInt>(piece.dictionary.size()));
  out.bytes.resize(deflateBound(&z, piece.rows.size()) + 64);
  z.next_in = piece.rows.data();
  z.avail_in = static_cast<uInt>(piece.rows.size());
  z.next_out = reinterpret_cast<Bytef*>(out.bytes.data());
  z.avail_out = static_cast<uInt>(out.bytes.size());
  const int status = deflate(&z, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
  out.ok = piece.last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0 && z.avail_out > 0;
  out.bytes.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A PNG encoder fed rows as they are drawn. The rows are gathered into
// pieces of a number of rows set by the width alone, so that the bytes do
// not depend on the bands. Each piece is deflated on a thread of its own as
// a part of the one zlib stream: it ends on a byte boundary (a sync flush)
// and the next starts from there, so that the pieces written in order
// inflate as one stream. Each becomes an IDAT chunk.
class RowEncoder {
 public:
  explicit RowEncoder(std::string* bytes) : bytes_(bytes) {}
  ~RowEncoder() {
    for (auto& pending : pending_) pending.wait();
  }
  RowEncoder(const RowEncoder&) = delete;
  RowEncoder& operator=(const RowEncoder&) = delete;

  // The image's head: its size and the design's text chunks.
  void Start(int width, int height, const sim::Design* design) {
    width_ = width;
    height_ = height;
    rowBytes_ = static_cast<size_t>(width) * 4 + 1;
    pieceRows_ = static_cast<int>(std::clamp<size_t>(kPieceBytes / rowBytes_, 1, static_cast<size_t>(height)));
    inFlight_ = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8) + 1;
    bytes_->append("\x89PNG\r\n\x1a\n", 8);
    std::string head;
    AppendBig32(&head, static_cast<uint32_t>(width));
    AppendBig32(&head, static_cast<uint32_t>(height));
    head += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, filtered by row, not interlaced
    AppendChunk(bytes_, "IHDR", head);
    if (design != nullptr) {
      const std::string texts[] = {"Software", SoftwareName(), "quillane:seed", std::to_string(design->seed),
                                   "quillane:parameters", ParametersJson(*design), "quillane:symbols",
                                   SymbolsJson(*design)};
      for (size_t i = 0; i < std::size(texts); i += 2)
        AppendChunk(bytes_, "tEXt", texts[i] + std::string(1, '\0') + texts[i + 1]);
    }
  }
  // The rows of a band, in order, from cairo's image surface.
  bool Rows(cairo_surface_t* band, std::string* error) {
    const int height = cairo_image_surface_get_height(band);
    const uint8_t* pixels = cairo_image_surface_get_data(band);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(band));
    for (int y = 0; y < height; ++y) {
      if (piece_.rows.empty()) piece_.rows.reserve(rowBytes_ * pieceRows_);
      piece_.rows.push_back(0);
      piece_.rows.insert(piece_.rows.end(), pixels + y * stride, pixels + y * stride + rowBytes_ - 1);
      ++rowsTaken_;
      if (++pieceRowCount_ == pieceRows_ || rowsTaken_ == height_) {
        if (!Send(error)) return false;
      }
    }
    return true;
  }
  bool End(std::string* error) {
    while (!pending_.empty())
      if (!Collect(error)) return false;
    AppendChunk(bytes_, "IEND", "");
    return true;
  }

 private:
  // Hands the gathered rows to a thread; writes the oldest piece when
  // enough are under way.
  bool Send(std::string* error) {
    // The next piece's dictionary is this one's last rows, straightened
    // here as the thread straightens them.
    const size_t keep = std::min(kWindow / rowBytes_ + 1, static_cast<size_t>(pieceRowCount_)) * rowBytes_;
    std::vector<uint8_t> tail(piece_.rows.end() - static_cast<ptrdiff_t>(keep), piece_.rows.end());
    piece_.width = width_;
    piece_.last = rowsTaken_ == height_;
    // On a thread of its own; where none can be started, when collected.
    pending_.push_back(std::async(std::launch::async | std::launch::deferred, DeflatePiece, std::move(piece_)));
    piece_ = Piece{};
    for (size_t at = 0; at < tail.size(); at += rowBytes_) StraightenRow(tail.data() + at + 1, width_);
    const size_t window = std::min(kWindow, tail.size());
    piece_.dictionary.assign(tail.end() - static_cast<ptrdiff_t>(window), tail.end());
    pieceRowCount_ = 0;
    while (pending_.size() > inFlight_)
      if (!Collect(error)) return false;
    return true;
  }
  // Writes the oldest piece as an IDAT chunk: the first after the stream's
  // head, the last followed by the check of all the rows.
  bool Collect(std::string* error) {
    Deflated piece = pending_.front().get();
    pending_.pop_front();
    if (!piece.ok) {
      *error = "cannot make the PNG image: deflate failed";
      return false;
    }
    std::string data;
    if (first_) data = std::string("\x78\x01", 2);  // deflate, 32 KiB window, fastest level
    first_ = false;
    data += piece.bytes;
    adler_ = adler32_combine(adler_, piece.adler, static_cast<z_off_t>(piece.length));
    if (piece.last) AppendBig32(&data, static_cast<uint32_t>(adler_));
    AppendChunk(bytes_, "IDAT", data);
    return true;
  }

  std::string* bytes_;
  int width_ = 0, height_ = 0;
  size_t rowBytes_ = 0;
  int pieceRows_ = 1, pieceRowCount_ = 0, rowsTaken_ = 0;
  size_t inFlight_ = 1;
  Piece piece_;
  std::deque<std::future<Deflated>> pending_;
  bool first_ = true;
  uLong adler_ = 1;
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
  encoder.Start(size.width, size.height, design);

  const cairo_matrix_t toImage = PageToPicture(page, size.scale, size.dx, size.dy);
  std::vector<cairo_matrix_t> toSymbol;  // each symbol's drawing, centred, y up
  for (const sim::Symbol& symbol : document.symbols()) toSymbol.push_back(DrawingToSymbol(symbol));
  const int bandRows = BandRows(size.width, size.height, options.bandBytes);
  const size_t bands = static_cast<size_t>((size.height + bandRows - 1) / bandRows);
  const size_t total = document.liveArtCount() * bands;
  size_t done = 0;
  // Each band is drawn in parts of its rows, each part on a thread with
  // rasters of its own (they serve every band).
  const int parts = std::thread::hardware_concurrency() > 1 ? 2 : 1;
  std::mutex drawingLock;
  std::unique_ptr<SymbolRasters> rasters[2];
  std::vector<RowSpan> spans;  // each art's rows, in the order drawn
  if (bands > 1) spans.reserve(document.liveArtCount());
  const Colour& fill = options.background;
  for (int top = 0; top < size.height; top += bandRows) {
    const int rows = std::min(bandRows, size.height - top);
    const int bandParts = std::min(parts, rows);
    int partTop[3];
    cairo_surface_t* surfaces[2] = {nullptr, nullptr};
    const auto destroy = [&] {
      for (cairo_surface_t* surface : surfaces)
        if (surface) cairo_surface_destroy(surface);
    };
    for (int p = 0; p <= bandParts; ++p) partTop[p] = top + rows * p / bandParts;
    for (int p = 0; p < bandParts; ++p) {
      surfaces[p] = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, partTop[p + 1] - partTop[p]);
      if (cairo_surface_status(surfaces[p]) != CAIRO_STATUS_SUCCESS) {
        *error = "cannot make an image of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                 " pixels: " + cairo_status_to_string(cairo_surface_status(surfaces[p]));
        destroy();
        return false;
      }
      // The part's pixels are the image's rows from its top on: cairo draws
      // in the image's coordinates.
      cairo_surface_set_device_offset(surfaces[p], 0, -partTop[p]);
      if (fill.alpha > 0) {
        cairo_t* cairo = cairo_create(surfaces[p]);
        cairo_set_source_rgba(cairo, fill.red, fill.green, fill.blue, fill.alpha);
        cairo_paint(cairo);
        cairo_destroy(cairo);
      }
      if (!rasters[p]) rasters[p] = std::make_unique<SymbolRasters>(drawings, surfaces[p], &drawingLock);
      rasters[p]->SetBand(surfaces[p], partTop[p]);
    }
    // In the first band, the first part keeps the rows each art may paint
    // (when more bands follow); later, each part places only the art that
    // reaches its rows. The first part shows the progress.
    const bool first = top == 0;
    const auto draw = [&](int p) {
      SymbolRasters& placer = *rasters[p];
      const int from = partTop[p], to = partTop[p + 1];
      size_t index = 0;
      document.ForEachArt([&](uint32_t, uint32_t, const sim::Art& art) {
        if (p == 0) progress.Update(++done, total);
        const size_t at = index++;
        if (!first && !(spans[at].first < to && spans[at].end > from)) return;
        RowSpan span;
        if (sim::Drawable(art) && art.symbol < toSymbol.size())
          span = placer.Place(art.symbol, Then(Then(toSymbol[art.symbol], ArtMatrix(art)), toImage));
        if (first && p == 0 && bands > 1) spans.push_back(span);
      });
      placer.Finish();
      cairo_surface_flush(surfaces[p]);
    };
    if (bandParts > 1) {
      // While this thread draws the first part, which keeps the spans, the
      // other reads none (the first band places every art).
      auto second = std::async(std::launch::async | std::launch::deferred, draw, 1);
      draw(0);
      second.get();
    } else {
      draw(0);
    }
    bool encoded = true;
    for (int p = 0; p < bandParts && encoded; ++p) encoded = encoder.Rows(surfaces[p], error);
    destroy();
    if (!encoded) return false;
  }
  for (auto& placer : rasters) placer.reset();
  progress.Finish();
  return encoder.End(error);
}

}  // namespace app::picture
