#include "app/outputs/picture/pdf_writer.h"

#include <qpdf/Pl_OStream.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <zlib.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "app/outputs/picture/design_text.h"
#include "app/outputs/picture/page_geometry.h"
#include "app/outputs/picture/pdf_content.h"
#include "app/outputs/picture/symbol_drawings.h"
#include "app/outputs/picture/symbol_forms.h"
#include "sim/page_frame.h"

namespace app::picture {

namespace {

// Flate's fastest level: the placements' numbers differ from art to art,
// and the higher levels spend several times the time for a few per cent.
constexpr int kContentLevel = Z_BEST_SPEED;
// Text gathered before it is handed to zlib.
constexpr size_t kTextPiece = size_t{1} << 16;

// A place in the document's paint order: a layer, one of its runs, an art
// index in that run.
struct Position {
  uint32_t layer = 0, run = 0, index = 0;
};

// Walks the document's art from `from` in paint order, calling
// f(index, art) for every live art, until f returns false (the position of
// that art is then in *stop) or the art runs out (false).
template <typename F>
bool Walk(const sim::Document& document, Position from, Position* stop, F&& f) {
  const auto& layers = document.layers();
  for (uint32_t l = from.layer; l < layers.size(); ++l) {
    const auto& runs = layers[l].runs;
    const uint16_t tag = static_cast<uint16_t>(l);
    for (uint32_t r = (l == from.layer ? from.run : 0); r < runs.size(); ++r) {
      const uint32_t end = runs[r].first + runs[r].count;
      uint32_t index = (l == from.layer && r == from.run) ? std::max(from.index, runs[r].first) : runs[r].first;
      for (; index < end; ++index) {
        if (!document.art().alive(index)) continue;
        if (!f(index, document.art().Read(index, tag))) {
          *stop = {l, r, index};
          return true;
        }
      }
    }
  }
  return false;
}

bool Placed(const sim::Art& art, const SymbolForms& forms) {
  return sim::Drawable(art) && forms.has(art.symbol);
}

// The page's content streams: each made when qpdf writes it, from its
// first art to the next stream's.
class Placements : public QPDFObjectHandle::StreamDataProvider {
 public:
  Placements(const sim::Document& document, const SymbolForms& forms, std::string pageMatrix, Progress& progress)
      : document_(document), forms_(forms), pageMatrix_(std::move(pageMatrix)), progress_(progress) {
    for (size_t i = 0; i < forms.size(); ++i) names_.push_back("S" + std::to_string(i));
    total_ = 0;
    Position stop;
    Position from;
    starts_.push_back(from);
    size_t inStream = 0;
    // The start of every stream: a walk that only counts.
    while (Walk(document, from, &stop, [&](uint32_t, const sim::Art& art) {
      if (!Placed(art, forms)) return true;
      if (inStream == kArtPerStream) return false;
      ++inStream;
      ++total_;
      return true;
    })) {
      starts_.push_back(stop);
      from = stop;
      inStream = 0;
    }
  }

  size_t streamCount() const { return starts_.size(); }
  size_t total() const { return total_; }
  bool failed() const { return failed_; }

  // The stream's number among the page's streams: set in its dictionary.
  void provideStreamData(QPDFObjGen const& og, Pipeline* pipeline) override {
    const auto found = streamOf_.find(og);
    if (found == streamOf_.end()) return;
    const size_t stream = found->second;
    Deflater deflater(kContentLevel, [pipeline](const unsigned char* data, size_t size) {
      pipeline->write(data, size);
    });
    std::string text = "q " + pageMatrix_ + " cm\n";
    size_t placed = 0;
    Position stop;
    Walk(document_, starts_[stream], &stop, [&](uint32_t, const sim::Art& art) {
      if (!Placed(art, forms_)) return true;
      if (placed == kArtPerStream) return false;
      AppendPlacement(text, art.matrix, names_[art.symbol]);
      ++placed;
      progress_.Update(stream * kArtPerStream + placed, total_);
      if (text.size() >= kTextPiece && !deflater.Add(text)) failed_ = true;
      return true;
    });
    text += "Q\n";
    if (!deflater.Finish(text)) failed_ = true;
    pipeline->finish();
  }

  void Attach(QPDFObjGen og, size_t stream) { streamOf_[og] = stream; }

 private:
  const sim::Document& document_;
  const SymbolForms& forms_;
  std::string pageMatrix_;
  Progress& progress_;
  std::vector<std::string> names_;
  std::vector<Position> starts_;
  std::map<QPDFObjGen, size_t> streamOf_;
  size_t total_ = 0;
  bool failed_ = false;
};

std::string Number(double value, int decimals = 4) {
  std::string text;
  AppendReal(text, value, decimals);
  return text;
}

QPDFObjectHandle Info(const sim::Design& design) {
  QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
  info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(SoftwareName()));
  info.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString("seed " + std::to_string(design.seed)));
  info.replaceKey("/Keywords", QPDFObjectHandle::newUnicodeString(ParametersKeywords(design)));
  return info;
}

}  // namespace

bool WritePdf(const sim::Document& document, const Colour& background, const sim::Design* design,
              Progress& progress, std::ostream& out, std::string* error) {
  PageChoice choice;
  choice.largestSide = kLargestPdfSide;
  Page page;
  std::string note;
  if (!PageOf(document, choice, &page, &note, error)) return false;
  return WritePdf(document, page, background, design, progress, out, error);
}

bool WritePdf(const sim::Document& document, const Page& page, const Colour& background, const sim::Design* design,
              Progress& progress, std::ostream& out, std::string* error) {
  SymbolDrawings drawings;
  if (!drawings.Draw(document, error)) return false;
  try {
    QPDF pdf;
    pdf.emptyPDF();
    pdf.setSuppressWarnings(true);
    SymbolForms forms;
    if (!forms.Make(document, drawings, pdf, error)) return false;

    // Page points (y up, the page's bottom-left corner at the origin) from
    // the document's.
    const double bottom = page.top - page.height;
    // Six places: the scale multiplies offsets of tens of thousands of points.
    const std::string pageMatrix = Number(page.scale, 6) + " 0 0 " + Number(page.scale, 6) + " " +
                                   Number(-page.left * page.scale) + " " + Number(-bottom * page.scale);
    auto placements = std::make_shared<Placements>(document, forms, pageMatrix, progress);

    std::vector<QPDFObjectHandle> contents;
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    for (size_t i = 0; i < forms.size(); ++i)
      if (forms.has(i)) xobjects.replaceKey("/S" + std::to_string(i), forms[i]);
    resources.replaceKey("/XObject", xobjects);
    if (background.alpha > 0) {
      std::string fill = "q ";
      if (background.alpha < 1) {
        QPDFObjectHandle state = QPDFObjectHandle::parse("<< /Type /ExtGState /ca " + Number(background.alpha) + " >>");
        resources.replaceKey("/ExtGState", QPDFObjectHandle::parse("<< >>"));
        resources.getKey("/ExtGState").replaceKey("/Background", state);
        fill += "/Background gs ";
      }
      fill += Number(background.red) + " " + Number(background.green) + " " + Number(background.blue) + " rg 0 0 " +
              Number(page.paperWidth()) + " " + Number(page.paperHeight()) + " re f Q\n";
      contents.push_back(QPDFObjectHandle::newStream(&pdf, fill));
    }
    for (size_t s = 0; s < placements->streamCount(); ++s) {
      QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
      stream.replaceStreamData(placements, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
      placements->Attach(stream.getObjGen(), s);
      contents.push_back(stream);
    }

    QPDFObjectHandle pageObject = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 " + Number(page.paperWidth()) + " " + Number(page.paperHeight()) + "] >>"));
    pageObject.replaceKey("/Resources", resources);
    pageObject.replaceKey("/Contents", QPDFObjectHandle::newArray(contents));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pageObject), false);
    if (design != nullptr) pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(Info(*design)));

    Pl_OStream sink("PDF", out);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&sink);
    writer.setObjectStreamMode(qpdf_o_generate);
    // The forms and the page's streams are written as they are: cairo's
    // and the page's are compressed already.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(true);
    writer.setDeterministicID(true);
    writer.write();
    if (placements->failed()) {
      *error = "cannot write the PDF: compressing the page's content failed";
      return false;
    }
  } catch (const std::exception& failure) {
    *error = std::string("cannot write the PDF: ") + failure.what();
    return false;
  }
  progress.Finish();
  if (!out) {
    *error = "cannot write the PDF";
    return false;
  }
  return true;
}

}  // namespace app::picture
