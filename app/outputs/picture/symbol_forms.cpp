#include "app/outputs/picture/symbol_forms.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <exception>

namespace app::picture {

namespace {

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool SymbolForms::Make(const sim::Document& document, const SymbolDrawings& drawings, QPDF& pdf,
                       std::string* error) {
  const auto& symbols = document.symbols();
  forms_.assign(drawings.size(), QPDFObjectHandle::newNull());
  made_.assign(drawings.size(), false);
  sources_.clear();
  sourceBytes_.clear();
  sourceBytes_.reserve(drawings.size());
  for (size_t i = 0; i < drawings.size() && i < symbols.size(); ++i) {
    const SymbolDrawing& drawing = drawings[i];
    if (drawing.empty()) continue;
    // The drawing's ink, a point of room around it, on a page of its own:
    // the drawing's point (left, top) at the page's top-left corner.
    const double left = std::floor(drawing.inkX) - 1, top = std::floor(drawing.inkY) - 1;
    const double width = std::ceil(drawing.inkX + drawing.inkWidth) + 1 - left;
    const double height = std::ceil(drawing.inkY + drawing.inkHeight) + 1 - top;
    std::string& bytes = sourceBytes_.emplace_back();
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendBytes, &bytes, width, height);
    cairo_t* cairo = cairo_create(surface);
    cairo_translate(cairo, -left, -top);
    cairo_set_source(cairo, drawing.pattern);
    cairo_paint(cairo);
    cairo_status_t status = cairo_status(cairo);
    cairo_destroy(cairo);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
      *error = "symbol \"" + symbols[i].name + "\": cannot draw it into the PDF: " + cairo_status_to_string(status);
      return false;
    }
    try {
      auto source = std::make_unique<QPDF>();
      source->setSuppressWarnings(true);
      source->processMemoryFile(symbols[i].name.c_str(), bytes.data(), bytes.size());
      const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*source).getAllPages();
      if (pages.size() != 1) {
        *error = "symbol \"" + symbols[i].name + "\": its PDF drawing has no page";
        return false;
      }
      QPDFObjectHandle form = QPDFPageObjectHelper(pages[0]).getFormXObjectForPage(false);
      // A form point (p, q) is the one-page PDF's (p, height - q) from the
      // top, the drawing's (left + p, top + height - q), and the symbol's
      // (left + p, q - top - height) shifted from the drawing's frame to
      // the symbol's centre (see DrawingToSymbol): a translation.
      const sim::Symbol& symbol = symbols[i];
      const double dx = left + double(symbol.bounds.left) - double(symbol.centerX());
      const double dy = double(symbol.bounds.top) - double(symbol.centerY()) - top - height;
      form.getDict().replaceKey("/Matrix", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                               QPDFObjectHandle::newInteger(1), QPDFObjectHandle::newInteger(0),
                                               QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(1),
                                               QPDFObjectHandle::newReal(dx, 4, true),
                                               QPDFObjectHandle::newReal(dy, 4, true)}));
      forms_[i] = pdf.copyForeignObject(form);
      made_[i] = true;
      sources_.push_back(std::move(source));
    } catch (const std::exception& failure) {
      *error = "symbol \"" + symbols[i].name + "\": cannot take its drawing into the PDF: " + failure.what();
      return false;
    }
  }
  return true;
}

}  // namespace app::picture
