/*
 * Runs the effect from start to finish. RunEffect reads the document file and its SVG structure
 * and symbols, and turns the arguments into a dialog plan with PlanOf. It then loads the symbols
 * into a host plug-in session and runs it, with the plan answering its dialog; the fault script is
 * applied before Startup and Filter. Only on success does WriteResult write out the original text,
 * with missing namespace declarations added to the root's start tag and one layer group per host
 * layer placed just before the root's end tag.
 */
#include "app/inkscape/effect_run.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "app/inkscape/document_symbols.h"
#include "app/inkscape/effect_values.h"
#include "app/outputs/design_record.h"
#include "app/session/dialog_users.h"
#include "app/session/host_session.h"
#include "app/session/option_text.h"
#include "sim/export_file.h"
#include "sim/export_svg.h"
#include "sim/page_frame.h"
#include "sim/script.h"
#include "sim/status_text.h"
#include "sim/symbol_artwork.h"

namespace app::inkscape {

// Returned with exit status 1 when the document has no symbol with an id.
const char* const kNoSymbolsMessage =
    "Quillane arranges the document's symbols: make one with Object > Symbols... (select objects and press its "
    "+ button, or drag a symbol of its libraries into the drawing), then run it again.";

namespace {

// The largest document read.
constexpr size_t kMaxDocumentBytes = size_t{512} << 20;

// A leading '+' is dropped first because from_chars rejects it. The whole rest must then parse as
// a finite double: "1e3" gives 1000, while "", "1x", "inf" and "nan" give nothing.
std::optional<double> Number(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double number = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
    return std::nullopt;
  return number;
}

// What the user enters in the dialog: the preset alone, or every value that
// is not its default (a fresh dialog shows the defaults already), the fill
// mode, and the seed.
std::optional<DialogPlan> PlanOf(const EffectArguments& arguments, std::string* error) {
  // With no seed argument the plan keeps kDefaultSeed, so seed is always set.
  DialogPlan plan;
  plan.seed = kDefaultSeed;
  std::optional<std::string> preset;
  // Arguments are taken in the order given, so a later preset, fill or seed replaces an earlier
  // one. A name that matches no EffectValue, such as the notebook's "page", is ignored.
  for (const auto& [name, text] : arguments.values) {
    if (name == kPresetName) {
      // After trimming, "none" means no preset.
      preset = Trimmed(text) == kNoPreset ? std::nullopt : std::optional<std::string>(Trimmed(text));
      continue;
    }
    if (name == kFillName) {
      plan.fill = Trimmed(text);
      continue;
    }
    if (name == kSeedName) {
      const std::string seed = Trimmed(text);
      uint64_t value = 0;
      // Parsing into uint64_t rejects a sign or a fraction, and the 18-digit cap keeps the value
      // below 10^18.
      const auto [end, failure] = std::from_chars(seed.data(), seed.data() + seed.size(), value);
      if (seed.empty() || failure != std::errc() || end != seed.data() + seed.size() || seed.size() > 18) {
        *error = "The seed is a whole number of 0 or more (up to 18 digits), not \"" + text +
                 "\": change it and run again.";
        return std::nullopt;
      }
      plan.seed = value;
      continue;
    }
    for (const EffectValue& value : EffectValues()) {
      if (value.name != name) continue;
      const ParamInfo& info = *value.value.value;
      // A value shown on every page takes page 0's default.
      const ParamSlot stock = info.defaults[value.value.page == kEveryPage ? 0 : value.value.page];
      Setting setting;
      setting.target = value.value;
      setting.typed = Trimmed(text);
      // A value equal to its default is dropped, because a fresh dialog already shows it. For
      // example, "true" for a box whose default stock.i is 1 adds no setting.
      if (ValueKindOf(info) == ValueKind::kCheckBox) {
        const auto on = ParseOnOff(setting.typed);
        if (!on) {
          *error = "The check box " + name + " takes true or false, not \"" + text + "\".";
          return std::nullopt;
        }
        setting.on = *on;
        if (setting.on == (stock.i != 0)) break;
      } else {
        const auto number = Number(setting.typed);
        if (!number) {
          *error = "The value " + name + " takes a number, not \"" + text + "\".";
          return std::nullopt;
        }
        setting.number = *number;
        // Floats are compared with stock.f and integers with stock.i. For example, "0.50" against
        // a default of 0.5 is equal, so it is left out.
        const double fallback =
            info.kind == ParamKind::Float ? static_cast<double>(stock.f) : static_cast<double>(stock.i);
        if (*number == fallback) break;
      }
      plan.settings.push_back(std::move(setting));
      break;
    }
  }
  // Fill "0" is the combo's first option, which a fresh dialog already shows, so it is not
  // entered.
  if (plan.fill && Folded(*plan.fill) == "0") plan.fill.reset();
  // A preset is the whole design: the values of the pages are not entered.
  if (preset) {
    plan.preset = preset;
    // Settings and fill are discarded even when they came after the preset among the arguments.
    plan.settings.clear();
    plan.fill.reset();
  }
  return plan;
}

// An affine map: (x, y) -> (a x + c y + e, b x + d y + f).
struct Affine {
  // The linear part is a, b, c, d, and the translation is e, f.
  double a, b, c, d, e, f;
};

// The result applies inner first, then outer. For example, an inner translation of e = 5 under an
// outer scale of a = d = 2 gives e = 10.
Affine Then(const Affine& outer, const Affine& inner) {
  return {outer.a * inner.a + outer.c * inner.b, outer.b * inner.a + outer.d * inner.b,
          outer.a * inner.c + outer.c * inner.d, outer.b * inner.c + outer.d * inner.d,
          outer.a * inner.e + outer.c * inner.f + outer.e, outer.b * inner.e + outer.d * inner.f + outer.f};
}

Affine Of(const RealMatrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

void PutNumber(sim::TextSink& out, double value) {
  char text[32];
  if (value == 0) value = 0;  // no "-0"
  // Ten significant digits in general format. If the text does not fit, nothing is written.
  const auto [end, failure] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10);
  out << std::string_view(text, failure == std::errc() ? static_cast<size_t>(end - text) : 0);
}

void PutMatrix(sim::TextSink& out, const Affine& m) {
  out << "matrix(";
  const double values[] = {m.a, m.b, m.c, m.d, m.e, m.f};
  for (size_t i = 0; i < 6; ++i) {
    if (i > 0) out << ' ';
    PutNumber(out, values[i]);
  }
  out << ')';
}

// A prefix bound to uri on the root, or a free one to declare there
// (appended to *declarations).
std::string PrefixFor(const SvgDocument& document, std::string_view uri, const std::string& wanted,
                      std::string* declarations) {
  // An existing non-empty prefix is reused; the default namespace is skipped because attributes
  // need a prefix.
  for (const auto& [prefix, bound] : document.rootNamespaces)
    if (bound == uri && !prefix.empty()) return prefix;
  std::string prefix = wanted;
  // If "xlink" is taken by another namespace, "xlink2", "xlink3" and so on are tried.
  for (int n = 2; document.rootNamespaces.count(prefix) > 0; ++n) prefix = wanted + std::to_string(n);
  *declarations += " xmlns:" + prefix + "=\"" + std::string(uri) + "\"";
  return prefix;
}

// The start of every id the run adds: "quillane-N-", with the smallest N
// that no id of the document starts with, so that none can clash.
std::string IdPrefix(const SvgDocument& document) {
  // For example, ids "quillane-1-layer-1" and "quillane-2-copy-3" make {1, 2} taken, which yields
  // "quillane-3-".
  std::set<std::string> taken;
  constexpr std::string_view kStart = "quillane-";
  for (const auto& [id, node] : document.ids)
    if (id.compare(0, kStart.size(), kStart) == 0) {
      const size_t dash = id.find('-', kStart.size());
      taken.insert(id.substr(kStart.size(), dash == std::string::npos ? std::string::npos : dash - kStart.size()));
    }
  int n = 1;
  while (taken.count(std::to_string(n)) > 0) ++n;
  return std::string(kStart) + std::to_string(n) + "-";
}

void WriteResult(const std::string& text, const SvgDocument& document, const std::vector<DocumentSymbol>& symbols,
                 const sim::Document& host, const sim::Design& design, std::ostream& stream) {
  std::string declarations;
  const std::string xlink = PrefixFor(document, kXlinkNamespace, "xlink", &declarations);
  const std::string inkscape = PrefixFor(document, kInkscapeNamespace, "inkscape", &declarations);
  const auto quillane = document.rootNamespaces.find("quillane");
  if (quillane == document.rootNamespaces.end())
    declarations += " xmlns:quillane=\"" + std::string(sim::kDesignNamespace) + "\"";
  const auto defaultNamespace = document.rootNamespaces.find("");
  // When the default namespace is not SVG, each layer group declares it on itself.
  const bool svgByDefault =
      defaultNamespace != document.rootNamespaces.end() && defaultNamespace->second == kSvgNamespace;
  const std::string idPrefix = IdPrefix(document);

  // Points on the page, y up from its bottom-left corner -> user units, y down.
  const PageFrame& page = document.page;
  // A point (px, py) maps to (page.x + px·unitsPerPointX, page.y + page.height −
  // py·unitsPerPointY). With a scale of 1 and a height of 100, the origin lands at the page's
  // bottom-left, (page.x, page.y + 100).
  const Affine toUser{page.unitsPerPointX, 0, 0, -page.unitsPerPointY, page.x, page.y + page.height};
  // Each symbol, user units -> points centred on its box, y up.
  std::vector<Affine> fromSymbol;
  for (const DocumentSymbol& symbol : symbols) {
    // The box's centre maps to the origin. For example, x = 10 and width = 20 give cx = 20, and a
    // point at x = 20 goes to 0.
    const double cx = symbol.box.x + symbol.box.width / 2, cy = symbol.box.y + symbol.box.height / 2;
    fromSymbol.push_back({1 / page.unitsPerPointX, 0, 0, -1 / page.unitsPerPointY, -cx / page.unitsPerPointX,
                          cy / page.unitsPerPointY});
  }

  sim::TextSink out(stream);
  // rootTagEnd is the index of the start tag's '>', so the declarations go inside the start tag.
  // The root's own content follows, up to its end tag.
  out << std::string_view(text).substr(0, document.rootTagEnd) << declarations
      << std::string_view(text).substr(document.rootTagEnd, document.rootEndTag - document.rootTagEnd);
  const std::string use = "<use " + xlink + ":href=\"#";
  size_t copies = 0;
  // The layers come after the root's original content, so they draw on top of it.
  for (uint32_t l = 0; l < host.layers().size(); ++l) {
    out << "<g id=\"" << idPrefix << "layer-" << std::to_string(l + 1) << "\"";
    if (!svgByDefault) out << " xmlns=\"" << kSvgNamespace << "\"";
    out << " " << inkscape << ":groupmode=\"layer\" " << inkscape << ":label=\"Quillane " << std::to_string(l + 1)
        << "\">\n";
    if (l == 0) {
      // WriteDesignMetadata writes to the stream directly, so the sink is flushed first to keep
      // the text in order.
      out.Flush();
      sim::WriteDesignMetadata(stream, design);
    }
    host.ForEachArtOfLayer(l, [&](uint32_t, const sim::Art& art) {
      // Art that is not drawable, or whose symbol index is past the document's symbols, is
      // skipped.
      if (!sim::Drawable(art) || art.symbol >= symbols.size()) return;
      if (art.kind == sim::ArtKind::kInstance) {
        out << use;
        sim::WriteAttributeText(out, symbols[art.symbol].file.name);
        out << "\" transform=\"";
        // The chain is: symbol user units, to points centred on its box, through the art's
        // placement in page points, back to user units.
        PutMatrix(out, Then(toUser, Then(Of(art.matrix), fromSymbol[art.symbol])));
        out << "\"/>\n";
        return;
      }
      // Plain artwork: a copy of the symbol's content, drawn in points with
      // its box's top-left corner at the origin, y down.
      const sim::Symbol& symbol = host.symbols()[art.symbol];
      // This flips y and puts the host symbol's centre at the origin, so art.matrix places a copy
      // as it places an instance.
      const Affine centred{1, 0, 0, -1, -symbol.centerX(), -symbol.centerY()};
      // The counter runs across all layers, so each copy's id is distinct within the run.
      const std::string id = idPrefix + "copy-" + std::to_string(++copies);
      out << "<g id=\"" << id << "\" transform=\"";
      PutMatrix(out, Then(toUser, Then(Of(art.matrix), centred)));
      out << "\">";
      sim::PutArtwork(out, symbol.artwork, id + "-");
      out << "</g>\n";
    });
    out << "</g>\n";
  }
  // Writes the root's end tag and everything after it unchanged.
  out << std::string_view(text).substr(document.rootEndTag);
}

}  // namespace

std::optional<EffectArguments> ParseEffectArguments(const std::vector<std::string>& arguments, std::string* error) {
  EffectArguments parsed;
  for (const std::string& argument : arguments) {
    // Any argument not starting with "--" is taken as the document.
    if (argument.rfind("--", 0) != 0) {
      parsed.document = argument;  // the last one counts
      continue;
    }
    const size_t equals = argument.find('=');
    // For example, "--gap_x=3" gives name "gap_x" and value "3"; "--id" without '=' gives an empty
    // value.
    const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
    if (name == "id") {
      parsed.selected.push_back(value);
    } else if (name == "module") {
      parsed.module = value;
    } else if (name == "fail") {
      parsed.fails.push_back(value);
    } else if (name == "max-art") {
      const auto number = Number(value);
      // This rejects "0", "2.5" and "-1", but accepts "1e3" as 1000.
      if (!number || *number < 1 || *number != std::floor(*number)) {
        *error = "--max-art takes a whole number above 0, not \"" + value + "\".";
        return std::nullopt;
      }
      parsed.maxArt = static_cast<size_t>(*number);
    } else {
      // Every other name is kept for PlanOf, which ignores the names it does not know.
      parsed.values.emplace_back(name, value);
    }
  }
  if (parsed.document.empty()) {
    *error = "Give the document to arrange last, after the values (Inkscape does).";
    return std::nullopt;
  }
  return parsed;
}

int RunEffect(const EffectArguments& arguments, std::ostream& out, std::string* message) {
  std::ifstream file(arguments.document, std::ios::binary);
  std::string text;
  if (file) text.assign(std::istreambuf_iterator<char>(file), {});
  // Fails for a file that cannot be opened or read, or one larger than 512 MiB.
  if (!file || text.size() > kMaxDocumentBytes) {
    *message = "Quillane cannot read the document " + arguments.document + ": save it and run it again.";
    return 1;
  }
  std::string why;
  const auto document = ReadSvgDocument(text, &why);
  if (!document) {
    *message = "Quillane cannot read the document: " + why + ".";
    return 1;
  }
  // This is checked before ReadDocumentSymbols, so a document with no symbols gets its own
  // message.
  if (document->symbols.empty()) {
    *message = kNoSymbolsMessage;
    return 1;
  }
  const auto symbols = ReadDocumentSymbols(*document, &why);
  if (!symbols) {
    *message = "Quillane cannot use " + why + ": change or remove that symbol and run it again.";
    return 1;
  }
  // The first symbol is used by default. Otherwise the first selected id that is a <use> of one of
  // the listed symbols wins.
  int32_t selected = 0;
  for (const std::string& id : arguments.selected)
    if (const int32_t symbol = SymbolOfUse(*document, id); symbol >= 0) {
      selected = symbol;
      break;
    }

  auto plan = PlanOf(arguments, &why);
  if (!plan) {
    *message = why;
    return 1;
  }
  const uint64_t seed = *plan->seed;
  std::string faultLines;
  // Each --fail value becomes one "fail ..." line of the script.
  for (const std::string& fail : arguments.fails) faultLines += "fail " + fail + "\n";
  const auto faults = sim::Script::Parse(faultLines, &why);
  if (!faults) {
    *message = "--fail: " + why;
    return 1;
  }

  // Text the host writes goes nowhere.
  NullStream quiet;
  std::unique_ptr<sim::Host> host = OpenHost(arguments.module, quiet, &why);
  if (!host) {
    *message = "Quillane cannot load its plug-in: " + why + "; install Quillane again.";
    return 1;
  }
  // The art limit and seed are set before the symbols load and before Startup.
  host->document().SetArtLimit(arguments.maxArt);
  host->random().Seed(seed);
  std::vector<SymbolFile> files;
  for (const DocumentSymbol& symbol : *symbols) files.push_back(symbol.file);
  LoadSymbols(host->document(), files);
  host->document().SelectSymbol(selected);
  PlanUser user(std::move(*plan));
  host->dialogs().SetDriver(&user);
  if (!faults->Run(*host, &why)) {
    *message = "--fail: " + why;
    return 1;
  }
  host->Startup();
  const Status status = host->Filter();
  // The design is read from the host before Shutdown, and only when the filter succeeded and the
  // dialog refused nothing. Otherwise it is empty.
  sim::Design design = status == kNoError && user.error().empty() ? DesignOf(*host, seed, user.decimals(), nullptr)
                                                                   : sim::Design{};
  design.selected = static_cast<size_t>(selected);
  host->Shutdown();
  // The driver is detached before user goes out of scope.
  host->dialogs().SetDriver(nullptr);

  // A refused value is reported with status 1 ahead of any failure status from the filter.
  if (!user.error().empty()) {
    // Its first line, without the list of choices that may follow.
    std::string said = user.error().substr(0, user.error().find('\n'));
    // For example, "Gap x is too large; choose one of:" becomes "Gap x is too large".
    if (!said.empty() && said.back() == ':') said = said.substr(0, said.rfind("; "));
    *message = "Quillane's dialog refused a value: " + said + ".";
    return 1;
  }
  if (status != kNoError) {
    // The error dialog's sentence (its other text is the code).
    std::string said;
    // The first dialog that has any text supplies the sentence.
    for (const ShownDialog& dialog : user.otherDialogs())
      if (!dialog.texts.empty() && said.empty()) said = dialog.texts.front();
    while (!said.empty() && (said.back() == '.' || said.back() == ' ')) said.pop_back();
    *message = "Quillane stopped: " + (said.empty() ? std::string("the plug-in reported a failure") : said) +
               " (code " + sim::FormatStatus(status) + ").";
    return 2;
  }
  // The output is written only here, so every failure above leaves out untouched.
  WriteResult(text, *document, *symbols, host->document(), design, out);
  return 0;
}

}  // namespace app::inkscape
