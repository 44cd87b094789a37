// Each symbol of a document as a PDF form XObject: cairo's PDF surface
// draws the symbol's drawing (vector paths, gradients, and the rasters that
// librsvg makes for filters such as a blur) on a page of its own, and qpdf
// takes that page over as a form in the PDF being made. The form's matrix
// puts the symbol centred on the origin with y up, so that an art's own
// matrix places it on the page.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <string>
#include <vector>

#include "app/outputs/picture/symbol_drawings.h"
#include "sim/document.h"

namespace app::picture {

class SymbolForms {
 public:
  // Makes a form in pdf for every symbol of drawings that paints something.
  // False with the reason when cairo or qpdf fails.
  bool Make(const sim::Document& document, const SymbolDrawings& drawings, QPDF& pdf, std::string* error);

  // The symbol's form (a null object when the symbol paints nothing).
  const QPDFObjectHandle& operator[](size_t symbol) const { return forms_[symbol]; }
  bool has(size_t symbol) const { return symbol < made_.size() && made_[symbol]; }
  size_t size() const { return forms_.size(); }

 private:
  // The one-page PDFs the forms were taken from: qpdf reads their streams
  // when the PDF being made is written.
  std::vector<std::unique_ptr<QPDF>> sources_;
  std::vector<std::string> sourceBytes_;
  std::vector<QPDFObjectHandle> forms_;
  std::vector<bool> made_;
};

}  // namespace app::picture
