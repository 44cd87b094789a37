/*
 * Draws the document as one PDF page with cairo. The page comes from PageOf, and SymbolDrawings
 * draws each symbol once as a pattern. Every drawable art is then painted with its symbol's
 * pattern through the drawing-to-symbol, art and page matrices. Arts are painted into groups of
 * kArtPerGroup, each composited onto the page as it closes. Bytes stream to out through
 * WriteBytes, progress advances once per art, and cairo's errors are read only after the surface
 * is finished.
 */
#include "app/outputs/picture/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <vector>

#include "app/outputs/picture/design_text.h"
#include "app/outputs/picture/page_geometry.h"
#include "app/outputs/picture/symbol_drawings.h"
#include "sim/page_frame.h"

namespace app::picture {

namespace {

cairo_status_t WriteBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::ostream*>(closure);
  out->write(reinterpret_cast<const char*>(data), length);
  // A failed stream becomes cairo's write error, which the surface keeps and WritePdf reports at
  // the end.
  return *out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void RecordDesign(cairo_surface_t* pdf, const sim::Design& design) {
  cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, SoftwareName().c_str());
  cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_SUBJECT, ("seed " + std::to_string(design.seed)).c_str());
  cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_KEYWORDS, ParametersKeywords(design).c_str());
#if CAIRO_VERSION >= CAIRO_VERSION_ENCODE(1, 18, 0)
  cairo_pdf_surface_set_custom_metadata(pdf, "quillane:seed", std::to_string(design.seed).c_str());
  cairo_pdf_surface_set_custom_metadata(pdf, "quillane:parameters", ParametersJson(design).c_str());
#endif
}

}  // namespace

bool WritePdf(const sim::Document& document, const Colour& background, const sim::Design* design,
              Progress& progress, std::ostream& out, std::string* error) {
  Page page;
  if (!PageOf(document, &page, error)) return false;
  SymbolDrawings drawings;
  if (!drawings.Draw(document, error)) return false;

  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(WriteBytes, &out, page.width, page.height);
  if (design != nullptr) RecordDesign(pdf, *design);
  cairo_t* cairo = cairo_create(pdf);
  // A fully transparent background is not painted, so the page stays transparent.
  if (background.alpha > 0) {
    cairo_set_source_rgba(cairo, background.red, background.green, background.blue, background.alpha);
    cairo_paint(cairo);
  }
  const cairo_matrix_t toPage = PageToPicture(page, 1);
  std::vector<cairo_matrix_t> toSymbol;
  // One matrix per symbol, indexed by art.symbol, so it is not rebuilt for each art.
  for (const sim::Symbol& symbol : document.symbols()) toSymbol.push_back(DrawingToSymbol(symbol));
  const size_t total = document.liveArtCount();
  size_t done = 0, inGroup = 0;
  // The matrix is reset before the group is popped, so the group lands on the page one to one.
  const auto closeGroup = [&] {
    cairo_identity_matrix(cairo);
    cairo_pop_group_to_source(cairo);
    cairo_paint(cairo);
    inGroup = 0;
  };
  document.ForEachArt([&](uint32_t, uint32_t, const sim::Art& art) {
    progress.Update(++done, total);
    // Progress counts every art, even skipped ones, so done reaches total.
    if (!sim::Drawable(art) || art.symbol >= toSymbol.size() || drawings[art.symbol].empty()) return;
    // The drawing goes first into the symbol's frame, then through the art's matrix, then onto the
    // page.
    const cairo_matrix_t m = Then(Then(toSymbol[art.symbol], ArtMatrix(art)), toPage);
    if (!Invertible(m)) return;  // a flattened art paints nothing, and cairo would refuse the matrix
    if (inGroup == 0) {
      cairo_identity_matrix(cairo);
      cairo_push_group(cairo);
    }
    // The same pattern for every art of a symbol: the PDF holds its form once.
    cairo_set_matrix(cairo, &m);
    cairo_set_source(cairo, drawings[art.symbol].pattern);
    cairo_paint(cairo);
    if (++inGroup == kArtPerGroup) closeGroup();
  });
  if (inGroup > 0) closeGroup();
  // Drawing errors are read before the context is destroyed. Finishing the surface flushes its
  // last bytes through WriteBytes, so a write error shows only in the surface's status afterwards.
  const cairo_status_t drawn = cairo_status(cairo);
  cairo_destroy(cairo);
  cairo_surface_finish(pdf);
  const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : cairo_surface_status(pdf);
  cairo_surface_destroy(pdf);
  progress.Finish();
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = std::string("cannot write the PDF: ") + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace app::picture
