#include "app/outputs/picture/symbol_rasters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/outputs/picture/page_geometry.h"

namespace app::picture {

namespace {

// Rasters kept at once (half of it each where several share the drawings);
// past this the cache starts again.
constexpr size_t kRasterBudget = size_t{256} << 20;
// Stretches are rounded up to steps of 2^(1/kStretchSteps).
constexpr int kStretchSteps = 4;
constexpr int kLowestStretchStep = -64, kHighestStretchStep = 64;
// The axis of an uneven stretch is rounded to steps of pi / kAngleSteps.
constexpr int kAngleSteps = 32;

int StretchStep(double stretch) {
  if (!(stretch > 0)) return kLowestStretchStep;
  const double step = std::ceil(std::log2(stretch) * kStretchSteps - 1e-9);
  return static_cast<int>(std::clamp<double>(step, kLowestStretchStep, kHighestStretchStep));
}

double Stretch(int step) { return std::exp2(static_cast<double>(step) / kStretchSteps); }

// A symmetric matrix that stretches by s1 along the axis at angle theta
// and by s2 across it.
cairo_matrix_t StretchMatrix(double s1, double s2, double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  // R(theta)^T diag(s1, s2) R(theta), R(theta) turning by theta.
  cairo_matrix_t m;
  cairo_matrix_init(&m, s1 * c * c + s2 * s * s, (s2 - s1) * c * s, (s2 - s1) * c * s, s1 * s * s + s2 * c * c, 0,
                    0);
  return m;
}

// The premultiplied pixel p scaled by a / 255 (each channel, rounded).
inline uint32_t Scale(uint32_t p, uint32_t a) {
  uint32_t rb = (p & 0xff00ffu) * a + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
  uint32_t ag = ((p >> 8) & 0xff00ffu) * a + 0x800080u;
  ag = (ag + ((ag >> 8) & 0xff00ffu)) & 0xff00ff00u;
  return rb | ag;
}

// The image rows from y0 to before y1 (whole numbers), kept within what an
// int holds; every row when a bound is not a number.
RowSpan Rows(double y0, double y1) {
  constexpr double kFirst = -1, kEnd = 1 << 30;
  if (std::isnan(y0) || std::isnan(y1)) return {int(kFirst), int(kEnd)};
  return {static_cast<int>(std::clamp(y0, kFirst, kEnd)), static_cast<int>(std::clamp(y1, kFirst, kEnd))};
}

}  // namespace

struct SymbolRasters::Raster {
  cairo_surface_t* surface = nullptr;
  const uint32_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;  // stride in pixels
  ~Raster() {
    if (surface) cairo_surface_destroy(surface);
  }
};

SymbolRasters::SymbolRasters(const SymbolDrawings& drawings, cairo_surface_t* image, std::mutex* drawingLock)
    : drawings_(drawings),
      drawingLock_(drawingLock),
      image_(image),
      pixels_(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image))),
      width_(cairo_image_surface_get_width(image)),
      stride_(cairo_image_surface_get_stride(image) / 4),
      bottom_(cairo_image_surface_get_height(image)) {
  cairo_surface_flush(image_);
}

void SymbolRasters::SetBand(cairo_surface_t* band, int top) {
  Finish();
  if (cairo_) cairo_destroy(cairo_);
  cairo_ = nullptr;
  image_ = band;
  pixels_ = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(band));
  width_ = cairo_image_surface_get_width(band);
  stride_ = cairo_image_surface_get_stride(band) / 4;
  top_ = top;
  bottom_ = top + cairo_image_surface_get_height(band);
  cairo_surface_flush(image_);
}

SymbolRasters::~SymbolRasters() {
  Finish();
  if (cairo_) cairo_destroy(cairo_);
}

void SymbolRasters::Finish() {
  if (dirty_) cairo_surface_mark_dirty(image_);
  dirty_ = false;
}

const SymbolRasters::Raster* SymbolRasters::RasterFor(uint32_t symbol, const cairo_matrix_t& linear,
                                                      cairo_matrix_t* rasterMatrix) {
  // linear = R(phi) diag(s1, s2) R(theta): a turn (or reflection) after a
  // stretch along the axes at -theta. The raster keeps the stretch.
  const double e = (linear.xx + linear.yy) / 2, f = (linear.xx - linear.yy) / 2;
  const double g = (linear.yx + linear.xy) / 2, h = (linear.yx - linear.xy) / 2;
  const double q = std::hypot(e, h), r = std::hypot(f, g);
  const double s1 = q + r, s2 = std::abs(q - r);
  const double theta = (std::atan2(h, e) - std::atan2(g, f)) / 2;
  const int step1 = StretchStep(s1), step2 = StretchStep(s2);
  int angleStep = 0;
  if (step1 != step2) {
    // The stretch's axis, at -theta, counts modulo a half turn.
    double axis = std::fmod(-theta, std::numbers::pi);
    if (axis < 0) axis += std::numbers::pi;
    angleStep = static_cast<int>(std::lround(axis / (std::numbers::pi / kAngleSteps))) % kAngleSteps;
  }
  const Key key{symbol, step1, step2, angleStep};
  const cairo_matrix_t stretch =
      StretchMatrix(Stretch(step1), Stretch(step2), -angleStep * (std::numbers::pi / kAngleSteps));

  const SymbolDrawing& drawing = drawings_[symbol];
  double left = drawing.inkX, top = drawing.inkY, right = drawing.inkX + drawing.inkWidth,
         bottom = drawing.inkY + drawing.inkHeight;
  double xs[] = {left, right, left, right}, ys[] = {top, top, bottom, bottom};
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (int i = 0; i < 4; ++i) {
    cairo_matrix_transform_point(&stretch, &xs[i], &ys[i]);
    x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
  }
  // One pixel of room on every side for the bilinear samples at the edges.
  const double ox = 1 - std::floor(x0), oy = 1 - std::floor(y0);
  const double wide = std::ceil(x1 + ox) + 1, high = std::ceil(y1 + oy) + 1;
  if (!(wide <= kLargestRaster && high <= kLargestRaster)) return nullptr;
  *rasterMatrix = stretch;
  rasterMatrix->x0 = ox;
  rasterMatrix->y0 = oy;

  auto found = rasters_.find(key);
  if (found != rasters_.end()) return found->second.get();
  if (rasterBytes_ > (drawingLock_ ? kRasterBudget / 2 : kRasterBudget)) {
    rasters_.clear();
    rasterBytes_ = 0;
  }
  auto raster = std::make_unique<Raster>();
  raster->width = static_cast<int>(wide);
  raster->height = static_cast<int>(high);
  raster->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, raster->width, raster->height);
  cairo_t* cairo = cairo_create(raster->surface);
  cairo_set_matrix(cairo, rasterMatrix);
  {
    const auto hold = LockDrawings();
    cairo_set_source(cairo, drawing.pattern);
    cairo_paint(cairo);
    cairo_destroy(cairo);
  }
  cairo_surface_flush(raster->surface);
  raster->pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(raster->surface));
  raster->stride = cairo_image_surface_get_stride(raster->surface) / 4;
  if (raster->pixels == nullptr) return nullptr;  // out of memory: drawn as vectors
  rasterBytes_ += static_cast<size_t>(raster->stride) * raster->height * 4;
  return rasters_.emplace(key, std::move(raster)).first->second.get();
}

RowSpan SymbolRasters::Place(uint32_t symbol, const cairo_matrix_t& toImage) {
  if (symbol >= drawings_.size() || drawings_[symbol].empty() || !Invertible(toImage)) return {};
  cairo_matrix_t linear = toImage;
  linear.x0 = linear.y0 = 0;
  cairo_matrix_t rasterMatrix;
  const Raster* raster = RasterFor(symbol, linear, &rasterMatrix);
  if (raster == nullptr) return DrawAsVector(symbol, toImage);

  // image <- drawing <- raster, and back.
  cairo_matrix_t fromRaster = rasterMatrix;
  cairo_matrix_invert(&fromRaster);
  const cairo_matrix_t rasterToImage = Then(fromRaster, toImage);
  cairo_matrix_t imageToRaster = rasterToImage;
  if (cairo_matrix_invert(&imageToRaster) != CAIRO_STATUS_SUCCESS) return {};
  double xs[] = {0, double(raster->width), 0, double(raster->width)};
  double ys[] = {0, 0, double(raster->height), double(raster->height)};
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (int i = 0; i < 4; ++i) {
    cairo_matrix_transform_point(&rasterToImage, &xs[i], &ys[i]);
    x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
  }
  x0 = std::max(0.0, std::floor(x0)), x1 = std::min(double(width_), std::ceil(x1));
  if (!(x0 < x1)) return {};
  const RowSpan rows = Rows(std::floor(y0), std::ceil(y1));
  y0 = std::max(double(top_), std::floor(y0)), y1 = std::min(double(bottom_), std::ceil(y1));
  if (y0 < y1) Composite(*raster, imageToRaster, int(x0), int(y0), int(x1), int(y1));
  return rows;
}

namespace {

// The x from x0 to x1 where lo <= a + b x < hi: narrows [*from, *to).
void Narrow(double a, double b, double lo, double hi, double* from, double* to) {
  if (b == 0) {
    if (!(a >= lo && a < hi)) *to = *from;
    return;
  }
  double first = (lo - a) / b, last = (hi - a) / b;
  if (b < 0) std::swap(first, last);
  *from = std::max(*from, std::ceil(first));
  *to = std::min(*to, std::ceil(last));
}

}  // namespace

void SymbolRasters::Composite(const Raster& raster, const cairo_matrix_t& m, int x0, int y0, int x1, int y1) {
  if (cairo_) cairo_surface_flush(image_);
  dirty_ = true;
  // The raster has a transparent border, so samples need only be taken
  // where all four neighbours are inside it: 0 <= u < width - 1, the same
  // for v. Positions are in fixed point with 16 bits of fraction; the bilinear weights in
  // sixteenths, so that the four weights add up to 256 and a channel's
  // weighted sum stays within 16 bits.
  const int lastU = raster.width - 2, lastV = raster.height - 2;
  if (lastU < 0 || lastV < 0) return;
  // A step of more than the raster's size per pixel means the art is far
  // thinner than a pixel across: nothing to see.
  if (!(std::abs(m.xx) <= kLargestRaster && std::abs(m.yx) <= kLargestRaster)) return;
  const int64_t du = std::llround(m.xx * 65536), dv = std::llround(m.yx * 65536);
  const uint32_t* texels = raster.pixels;
  const size_t stride = static_cast<size_t>(raster.stride);
  for (int y = y0; y < y1; ++y) {
    // The raster point under pixel (0, y)'s centre, shifted by half a pixel
    // so that the integer part names the top-left neighbour.
    const double u0 = m.xy * (y + 0.5) + m.x0 + m.xx * 0.5 - 0.5;
    const double v0 = m.yy * (y + 0.5) + m.y0 + m.yx * 0.5 - 0.5;
    double from = x0, to = x1;
    Narrow(u0, m.xx, 0, lastU + 1, &from, &to);
    Narrow(v0, m.yx, 0, lastV + 1, &from, &to);
    if (!(from < to)) continue;
    int64_t u = std::llround((u0 + m.xx * from) * 65536);
    int64_t v = std::llround((v0 + m.yx * from) * 65536);
    uint32_t* row = pixels_ + static_cast<size_t>(y - top_) * stride_;
    for (int x = static_cast<int>(from), end = static_cast<int>(to); x < end; ++x, u += du, v += dv) {
      const int iu = static_cast<int>(std::clamp<int64_t>(u >> 16, 0, lastU));
      const int iv = static_cast<int>(std::clamp<int64_t>(v >> 16, 0, lastV));
      const uint32_t* top = texels + static_cast<size_t>(iv) * stride + iu;
      const uint32_t p00 = top[0], p10 = top[1], p01 = top[stride], p11 = top[stride + 1];
      uint32_t source;
      if (p00 == p10 && p00 == p01 && p00 == p11) {
        source = p00;
      } else {
        const uint32_t wx = (static_cast<uint32_t>(u) >> 12) & 15, wy = (static_cast<uint32_t>(v) >> 12) & 15;
        const uint32_t w00 = (16 - wx) * (16 - wy), w10 = wx * (16 - wy), w01 = (16 - wx) * wy, w11 = wx * wy;
        const uint32_t rb = (((p00 & 0xff00ffu) * w00 + (p10 & 0xff00ffu) * w10 + (p01 & 0xff00ffu) * w01 +
                              (p11 & 0xff00ffu) * w11 + 0x800080u) >>
                             8) &
                            0xff00ffu;
        const uint32_t ag = (((p00 >> 8) & 0xff00ffu) * w00 + ((p10 >> 8) & 0xff00ffu) * w10 +
                             ((p01 >> 8) & 0xff00ffu) * w01 + ((p11 >> 8) & 0xff00ffu) * w11 + 0x800080u) &
                            0xff00ff00u;
        source = rb | ag;
      }
      const uint32_t alpha = source >> 24;
      if (alpha == 255)
        row[x] = source;
      else if (source != 0)
        row[x] = source + Scale(row[x], 255 - alpha);
    }
  }
}

RowSpan SymbolRasters::DrawAsVector(uint32_t symbol, const cairo_matrix_t& toImage) {
  const SymbolDrawing& drawing = drawings_[symbol];
  double xs[] = {drawing.inkX, drawing.inkX + drawing.inkWidth, drawing.inkX, drawing.inkX + drawing.inkWidth};
  double ys[] = {drawing.inkY, drawing.inkY, drawing.inkY + drawing.inkHeight, drawing.inkY + drawing.inkHeight};
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (int i = 0; i < 4; ++i) {
    cairo_matrix_transform_point(&toImage, &xs[i], &ys[i]);
    x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
  }
  x0 = std::max(0.0, std::floor(x0) - 1), x1 = std::min(double(width_), std::ceil(x1) + 1);
  if (!(x0 < x1)) return {};
  const RowSpan rows = Rows(std::floor(y0) - 1, std::ceil(y1) + 1);
  y0 = std::max(double(top_), std::floor(y0) - 1), y1 = std::min(double(bottom_), std::ceil(y1) + 1);
  if (!(y0 < y1)) return rows;
  if (cairo_ == nullptr) cairo_ = cairo_create(image_);
  if (dirty_) cairo_surface_mark_dirty(image_);
  dirty_ = false;
  cairo_save(cairo_);
  cairo_rectangle(cairo_, x0, y0, x1 - x0, y1 - y0);
  cairo_clip(cairo_);
  cairo_set_matrix(cairo_, &toImage);
  {
    const auto hold = LockDrawings();
    cairo_set_source(cairo_, drawing.pattern);
    cairo_paint(cairo_);
    cairo_restore(cairo_);  // lets go of the drawing
  }
  cairo_surface_flush(image_);
  return rows;
}

}  // namespace app::picture
