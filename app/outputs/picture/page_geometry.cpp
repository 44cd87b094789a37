#include "app/outputs/picture/page_geometry.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>

#include "sim/export_svg.h"
#include "sim/page_frame.h"

namespace app::picture {

bool PageOf(const sim::Document& document, Page* page, std::string* error) {
  sim::PageFrame frame = sim::ArtFrame(document);
  if (frame.empty()) frame = {0, 0, 0, 0};
  page->left = frame.left - sim::kSvgMargin;
  page->top = frame.top + sim::kSvgMargin;
  page->width = frame.right - frame.left + 2 * sim::kSvgMargin;
  page->height = frame.top - frame.bottom + 2 * sim::kSvgMargin;
  if (!std::isfinite(page->left) || !std::isfinite(page->top) || !std::isfinite(page->width) ||
      !std::isfinite(page->height)) {
    *error = "the art reaches too far for a picture (the page has no finite size)";
    return false;
  }
  return true;
}

namespace {

struct Paper {
  const char* name;
  double width, height;  // points, portrait
};
constexpr double kPointsPerMillimetre = 72 / 25.4;
constexpr Paper kPapers[] = {
    {"a4", 210 * kPointsPerMillimetre, 297 * kPointsPerMillimetre},
    {"a3", 297 * kPointsPerMillimetre, 420 * kPointsPerMillimetre},
    {"letter", 612, 792},
    {"tabloid", 792, 1224},
};
struct Unit {
  const char* name;
  double points;
};
constexpr Unit kUnits[] = {{"pt", 1}, {"mm", kPointsPerMillimetre}, {"cm", 10 * kPointsPerMillimetre}, {"in", 72}};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A length with an optional unit at its end; false unless it is above 0.
bool ReadLength(const std::string& text, double unitOfAll, double* points) {
  size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (...) {
    return false;
  }
  const std::string unit = text.substr(used);
  double factor = unitOfAll;
  if (!unit.empty()) {
    factor = 0;
    for (const Unit& u : kUnits)
      if (unit == u.name) factor = u.points;
  }
  *points = value * factor;
  return factor > 0 && std::isfinite(*points) && *points > 0;
}

std::string Points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

}  // namespace

bool ParsePageSize(const std::string& typed, PageChoice* choice, std::string* error) {
  const std::string text = Lower(typed);
  choice->typed = false;
  if (text == "fit") {
    choice->width = choice->height = 0;
    return true;
  }
  for (const Paper& paper : kPapers)
    if (text == paper.name) {
      choice->width = paper.width;
      choice->height = paper.height;
      return true;
    }
  const size_t x = text.find('x');
  double width = 0, height = 0;
  if (x != std::string::npos) {
    // A unit written once, at the end, counts for both sides: 210x297mm.
    std::string second = text.substr(x + 1);
    double unitOfAll = 1;
    for (const Unit& u : kUnits) {
      const std::string name = u.name;
      if (second.size() > name.size() && second.compare(second.size() - name.size(), name.size(), name) == 0)
        unitOfAll = u.points;
    }
    if (ReadLength(text.substr(0, x), unitOfAll, &width) && ReadLength(second, 1, &height)) {
      choice->width = width;
      choice->height = height;
      choice->typed = true;
      return true;
    }
  }
  *error = "'" + typed +
           "' is not a page size: give a4, a3, letter, tabloid, fit, or WIDTHxHEIGHT with a unit (pt, mm, cm, "
           "in), e.g. 200x300mm";
  return false;
}

bool ParseOrientation(const std::string& typed, PageChoice* choice, std::string* error) {
  const std::string text = Lower(typed);
  if (text == "auto") choice->orientation = PageChoice::Orientation::kAuto;
  else if (text == "portrait") choice->orientation = PageChoice::Orientation::kPortrait;
  else if (text == "landscape") choice->orientation = PageChoice::Orientation::kLandscape;
  else {
    *error = "'" + typed + "' is not an orientation: give auto, portrait or landscape";
    return false;
  }
  return true;
}

bool PageOf(const sim::Document& document, const PageChoice& choice, Page* page, std::string* note,
            std::string* error) {
  note->clear();
  if (!PageOf(document, page, error)) return false;
  if (choice.width > 0 && choice.height > 0) {
    // The art's frame (the fitted page less its margin), centred on the paper.
    const double frameWidth = page->width - 2 * sim::kSvgMargin, frameHeight = page->height - 2 * sim::kSvgMargin;
    const double centreX = page->left + page->width / 2, centreY = page->top - page->height / 2;
    const double shorter = std::min(choice.width, choice.height), longer = std::max(choice.width, choice.height);
    bool landscape = frameWidth > frameHeight;
    if (choice.orientation == PageChoice::Orientation::kAuto && choice.typed)
      landscape = choice.width > choice.height;
    else if (choice.orientation != PageChoice::Orientation::kAuto)
      landscape = choice.orientation == PageChoice::Orientation::kLandscape;
    const double paperWidth = landscape ? longer : shorter;
    const double paperHeight = landscape ? shorter : longer;
    const double margin = std::min(kPaperMargin, std::min(paperWidth, paperHeight) / 10);
    double scale = 1;
    if (frameWidth > 0 || frameHeight > 0) {
      scale = std::min(frameWidth > 0 ? (paperWidth - 2 * margin) / frameWidth : HUGE_VAL,
                       frameHeight > 0 ? (paperHeight - 2 * margin) / frameHeight : HUGE_VAL);
    }
    if (!(scale > 0) || !std::isfinite(scale)) {
      *error = "the art cannot be scaled to fit the page";
      return false;
    }
    page->scale = scale;
    page->width = paperWidth / scale;
    page->height = paperHeight / scale;
    page->left = centreX - page->width / 2;
    page->top = centreY + page->height / 2;
  }
  const double longer = std::max(page->paperWidth(), page->paperHeight());
  if (choice.largestSide > 0 && longer > choice.largestSide) {
    const double shrink = choice.largestSide / longer;
    *note = "the page would be " + Points(page->paperWidth()) + " x " + Points(page->paperHeight()) +
            " pt, more than the " + Points(choice.largestSide) + " pt a side that PDF readers accept: scaled down to " +
            Points(page->paperWidth() * shrink) + " x " + Points(page->paperHeight() * shrink) +
            " pt (--page chooses a paper size)";
    page->scale *= shrink;
  }
  return true;
}

cairo_matrix_t PageToPicture(const Page& page, double scale, double dx, double dy) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, scale, 0, 0, -scale, dx - scale * page.left, dy + scale * page.top);
  return m;
}

cairo_matrix_t DrawingToSymbol(const sim::Symbol& symbol) {
  // A point (u, v) of the drawing is the artwork's (left + u, -top + v),
  // which is the symbol's (left + u, top - v) with y up.
  cairo_matrix_t m;
  cairo_matrix_init(&m, 1, 0, 0, -1, double(symbol.bounds.left) - double(symbol.centerX()),
                    double(symbol.bounds.top) - double(symbol.centerY()));
  return m;
}

cairo_matrix_t ArtMatrix(const sim::Art& art) {
  const RealMatrix& a = art.matrix;
  cairo_matrix_t m;
  cairo_matrix_init(&m, a.a, a.b, a.c, a.d, a.tx, a.ty);
  return m;
}

cairo_matrix_t Then(const cairo_matrix_t& first, const cairo_matrix_t& second) {
  cairo_matrix_t m;
  cairo_matrix_multiply(&m, &first, &second);
  return m;
}

bool Invertible(const cairo_matrix_t& m) {
  const double values[] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  for (double value : values)
    if (!std::isfinite(value)) return false;
  const double determinant = m.xx * m.yy - m.xy * m.yx;
  return std::isfinite(determinant) && determinant != 0 && std::isfinite(1 / determinant);
}

bool ChooseImageSize(const Page& page, int widthPixels, double dpi, ImageSize* size, std::string* error) {
  double scale = 1;
  // Pixels per page point.
  const double paperWidth = page.paperWidth(), paperHeight = page.paperHeight();
  if (widthPixels > 0) {
    scale = widthPixels / paperWidth;
  } else if (dpi > 0) {
    scale = dpi / 72;
  } else {
    const double longer = std::max(paperWidth, paperHeight);
    if (longer > kDefaultLargestSide) scale = kDefaultLargestSide / longer;
  }
  const double wide = widthPixels > 0 ? widthPixels : std::round(paperWidth * scale);
  const double high = std::round(paperHeight * scale);
  if (!(wide <= kLargestSide) || !(high <= kLargestSide)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f x %.0f", wide, high);
    *error = std::string("the image would be ") + text + " pixels, and a PNG image is at most " +
             std::to_string(kLargestSide) + " pixels on a side: give a smaller --png-width or --dpi";
    return false;
  }
  size->width = std::max(1, static_cast<int>(wide));
  size->height = std::max(1, static_cast<int>(high));
  // librsvg fits the page into the image with one scale, centred (pixels
  // per document point).
  size->scale = std::min(size->width / page.width, size->height / page.height);
  size->dx = (size->width - page.width * size->scale) / 2;
  size->dy = (size->height - page.height * size->scale) / 2;
  return true;
}

}  // namespace app::picture
