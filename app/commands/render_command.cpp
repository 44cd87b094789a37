// "quillane render": the session a user of the host plays to make one
// arrangement, and the document written out.
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/commands/commands.h"
#if QUILLANE_HAVE_INKSCAPE
#include "app/inkscape/document_symbols.h"
#endif
#include "app/outputs/design_record.h"
#include "app/session/dialog_users.h"
#include "app/session/host_session.h"
#include "app/outputs/output_files.h"
#include "app/outputs/overlap_hint.h"
#include "app/session/option_text.h"
#include "app/outputs/picture_options.h"
#include "app/symbols/svg_symbols.h"
#include "sim/default_document.h"
#include "sim/export_json.h"
#include "sim/export_svg.h"
#include "sim/script.h"
#include "sim/status_text.h"
#include "sim/whole_files.h"

namespace app {
namespace {

constexpr const char* kCommand = "render";

struct RenderOptions {
  std::string output;
  std::string json;
  std::string from;
  PictureOptions pictures;
  std::string preset;
  std::string fill;
  std::vector<std::string> sets;
  int layers = 0;
  bool breakLink = false, randomSymbols = false, ordered = false, noOrdered = false;
  bool linkProportional = false, noLinkProportional = false, randomCount = false;
  std::vector<std::string> symbols;
  int64_t seed = 0;
  std::string module;
  std::vector<std::string> fails;
  size_t maxArt = sim::kDefaultArtLimit;
  bool verbose = false;

  CLI::Option* presetOption = nullptr;
  CLI::Option* fillOption = nullptr;
  CLI::Option* layersOption = nullptr;
  CLI::Option* seedOption = nullptr;
};

int Fail(const std::string& message) {
  std::cerr << "quillane " << kCommand << ": " << message << "\n";
  return 1;
}

// NAME=VALUE into a setting; nothing, with the reason, when either is wrong.
std::optional<Setting> ParseSetting(const std::string& text, std::string* error) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    *error = "--set takes NAME=VALUE, not '" + text + "'";
    return std::nullopt;
  }
  const auto target = FindValue(Trimmed(text.substr(0, equals)), error);
  if (!target) return std::nullopt;
  Setting setting;
  setting.target = *target;
  setting.typed = Trimmed(text.substr(equals + 1));
  const std::string name = target->FullName();
  if (ValueKindOf(*target->value) == ValueKind::kCheckBox) {
    const auto on = ParseOnOff(setting.typed);
    if (!on) {
      *error = name + " is a check box: give on or off (or 1 or 0), not '" + setting.typed + "'";
      return std::nullopt;
    }
    setting.on = *on;
    return setting;
  }
  const std::string& typed = setting.typed;
  const char* begin = typed.data() + (typed.size() > 1 && typed[0] == '+' ? 1 : 0);
  const auto [end, failure] = std::from_chars(begin, typed.data() + typed.size(), setting.number);
  if (typed.empty() || failure != std::errc() || end != typed.data() + typed.size() ||
      !std::isfinite(setting.number)) {
    *error = name + " takes a number, not '" + typed + "'";
    return std::nullopt;
  }
  return setting;
}

Setting CheckBox(const char* name, bool on) {
  std::string ignored;
  return Setting{*FindValue(name, &ignored), 0, on, on ? "on" : "off"};
}

// Every output the command was asked for, with the option that named it
// and the kind its name must say. CheckOutputs looks at all of them before
// the host starts.
std::vector<PlannedOutput> PlannedOutputs(const RenderOptions& options) {
  return {
      {"-o", options.output, OutputKind::kSvg},
      {"--json", options.json, OutputKind::kJson},
      {"--png", options.pictures.png, OutputKind::kPng},
      {"--pdf", options.pictures.pdf, OutputKind::kPdf},
  };
}

// The names of the symbols the document will have: the files' or the built-in ones.
std::vector<std::string> SymbolNames(const std::vector<SymbolFile>& files) {
  std::vector<std::string> names;
  if (files.empty()) {
    sim::Document builtIn;
    sim::LoadDefaultDocument(builtIn);
    for (const sim::Symbol& symbol : builtIn.symbols()) names.push_back(symbol.name);
  } else {
    for (const SymbolFile& file : files) names.push_back(file.name);
  }
  return names;
}

std::string Joined(const std::vector<std::string>& words, const std::string& between, const std::string& after = "") {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : between) + word + after;
  return text;
}

// A NAME=VALUE that names the fill mode ("fill=fill alternate slots"): its value.
std::optional<std::string> FillSetting(const std::string& text) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos || Folded(text.substr(0, equals)) != kFillValueName) return std::nullopt;
  return Trimmed(text.substr(equals + 1));
}

uint64_t SeedFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) % 1000000000u;
}

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

int Render(RenderOptions& options) {
  // Everything the user typed is checked before the host starts.
  std::string error;
  if (!CheckPictureOptions(options.pictures, &error)) return Fail(error);
  if (!options.symbols.empty() && !kCanReadSvg)
    return Fail("--symbols: this build of quillane cannot read SVG files (it was built without libxml2)");

  if (!CheckOutputs(PlannedOutputs(options), &error)) return Fail(error + "\nnothing written");

  DialogPlan plan;
  // A design read back: its values go in first, as typed values; every
  // option of the command comes on top of them.
  std::optional<sim::Design> from;
  if (!options.from.empty()) {
    if (options.presetOption->count() > 0)
      return Fail("--from gives every value of the dialog: a --preset under them would change nothing");
    from = ReadDesignFile(options.from, &error);
    if (!from) return Fail("--from " + error);
    for (const sim::DesignValue& value : from->values) {
      const std::string text = value.name + "=" + value.text;
      if (const auto fill = FillSetting(text)) {
        plan.fill = *fill;
        continue;
      }
      const auto setting = ParseSetting(text, &error);
      if (!setting) return Fail("--from " + options.from + ": " + error);
      plan.settings.push_back(*setting);
    }
  }
  if (options.presetOption->count() > 0) plan.preset = options.preset;
  if (options.fillOption->count() > 0) plan.fill = options.fill;
  const size_t fromSettings = plan.settings.size();
  if (options.layersOption->count() > 0) {
    const auto layers = ParseSetting("layers=" + std::to_string(options.layers), &error);
    if (!layers) return Fail(error);
    plan.settings.push_back(*layers);
  }
  if (options.randomSymbols) plan.settings.push_back(CheckBox("random-symbols", true));
  if (options.ordered || options.noOrdered) plan.settings.push_back(CheckBox("ordered", options.ordered));
  if (options.linkProportional || options.noLinkProportional)
    plan.settings.push_back(CheckBox("link-proportional", options.linkProportional));
  if (options.randomCount) plan.settings.push_back(CheckBox("random-count", true));
  if (options.breakLink) plan.settings.push_back(CheckBox("break-link", true));
  for (const std::string& text : options.sets) {
    if (const auto fill = FillSetting(text)) {
      plan.fill = *fill;
      continue;
    }
    const auto setting = ParseSetting(text, &error);
    if (!setting) return Fail(error);
    plan.settings.push_back(*setting);
  }
  // A value the generator never reads is entered all the same, as the dialog takes it.
  for (size_t i = fromSettings; i < plan.settings.size(); ++i) {
    const NamedValue& target = plan.settings[i].target;
    if (HasNoEffect(target))
      std::cerr << "quillane " << kCommand << ": warning: " << target.FullName()
                << " has no effect: the arrangement does not use it on the " << PageName(target.page)
                << " page (it is kept in the parameters all the same)\n";
  }

  std::vector<SymbolFile> symbols;
  for (const std::string& path : options.symbols) {
    auto symbol = ReadSymbolFile(path, &error);
    if (!symbol) return Fail(error);
    if (const std::string warning = RemovedWarning(*symbol); !warning.empty())
      std::cerr << "quillane " << kCommand << ": warning: " << path << ": " << warning << "\n";
    symbols.push_back(std::move(*symbol));
  }

  // A drawing program's document that Inkscape's effect wrote into holds
  // the symbols of its design itself.
  bool symbolsFromDocument = false;
#if QUILLANE_HAVE_INKSCAPE
  if (from && options.symbols.empty() && !from->symbols.empty() && from->symbols != SymbolNames({})) {
    std::ifstream file(options.from, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    if (text.find("<symbol") != std::string::npos) {
      auto own = inkscape::SymbolsOfDocumentText(text, &error);
      if (!own) return Fail("--from " + options.from + ": " + error);
      symbols = std::move(*own);
      symbolsFromDocument = true;
    }
  }
#endif

  // A design that names no symbols says nothing about them.
  if (from && !from->symbols.empty()) {
    const std::vector<std::string> names = SymbolNames(symbols);
    if (names != from->symbols) {
      const std::vector<std::string> builtIn = SymbolNames({});
      const std::string made = from->symbols == builtIn ? "the built-in symbols (" + Joined(builtIn, ", ") + ")"
                                                        : "the symbols " + Joined(from->symbols, ", ");
      const std::string give = from->symbols == builtIn
                                   ? "leave out --symbols"
                                   : "give --symbols " + Joined(from->symbols, " ", ".svg") + " (in this order)";
      return Fail("--from " + options.from + " was made with " + made + ", not with " + Joined(names, ", ") + ": " +
                  give);
    }
  }

  std::string faultLines;
  for (const std::string& fail : options.fails) faultLines += "fail " + fail + "\n";
  const auto faults = sim::Script::Parse(faultLines, &error);
  if (!faults) return Fail("--fail: " + error);

  const uint64_t seed = options.seedOption->count() > 0 ? static_cast<uint64_t>(options.seed)
                        : from                            ? from->seed
                                                          : SeedFromClock();
  plan.seed = seed;

  // The session: start-up, the filter with its dialog, shut-down.
  NullStream quiet;
  std::ostream& log = options.verbose ? std::cerr : static_cast<std::ostream&>(quiet);
  std::unique_ptr<sim::Host> host = OpenHost(options.module, log, &error);
  if (!host) return Fail(error);
  host->document().SetArtLimit(options.maxArt);
  host->random().Seed(seed);
  if (!symbols.empty()) LoadSymbols(host->document(), symbols);
  if (symbolsFromDocument && from->selected < symbols.size())
    host->document().SelectSymbol(static_cast<int32_t>(from->selected));
  PlanUser user(std::move(plan));
  host->dialogs().SetDriver(&user);
  if (!faults->Run(*host, &error)) return Fail("--fail: " + error);

  host->Startup();
  const Status status = host->Filter();
  // The design, from the record the filter keeps, as the dialog left it.
  std::vector<std::string> untypable;
  sim::Design design =
      status == kNoError && user.error().empty() ? DesignOf(*host, seed, user.decimals(), &untypable) : sim::Design{};
  if (symbolsFromDocument) design.selected = from->selected;
  host->Shutdown();
  host->dialogs().SetDriver(nullptr);
  WarnAboutLeftovers(*host, kCommand);

  if (!user.error().empty()) return Fail(user.error() + "\nnothing written");
  if (status != kNoError) {
    std::string said;
    for (const ShownDialog& dialog : user.otherDialogs()) {
      std::string texts;
      for (const std::string& text : dialog.texts) texts += (texts.empty() ? "" : " ") + text;
      said += "\n  \"" + dialog.caption + "\": " + texts;
    }
    std::cerr << "quillane " << kCommand << ": the plug-in reported a failure (status "
              << sim::FormatStatus(status) << ", seed " << seed << ")"
              << (said.empty() ? std::string(user.sawParameterDialog() ? "" : "; its dialog did not open")
                               : ":" + said)
              << "\nnothing written\n";
    return 2;
  }

  for (const std::string& value : untypable)
    std::cerr << "quillane " << kCommand << ": warning: the dialog cannot take " << value
              << " exactly; rendering from the files written may not give the same picture\n";

  // The document, written whole, with its design: every file or none.
  const sim::Document& document = host->document();
  std::vector<sim::WholeFile> outputs;
  outputs.push_back({options.output,
                     [&document, &design](std::ostream& out, std::string*) {
                       sim::WriteSvg(document, out, &design);
                       return true;
                     },
                     options.output == "-"});
  if (!AddPictureOutputs(options.pictures, document, &design, ProgressTerminal(), &outputs, &error))
    return Fail(error + "\nnothing written");
  if (!options.json.empty())
    outputs.push_back({options.json, [&document, &design](std::ostream& out, std::string*) {
                         sim::WriteJson(document, out, &design);
                         return true;
                       }});
  if (!sim::WriteAllOrNothing(outputs, &error)) return Fail(error + "\nnothing written");

  const size_t instances = document.liveCount(sim::ArtKind::kInstance);
  const size_t groups = document.liveCount(sim::ArtKind::kGroup);
  std::string made = groups == 0 || instances > 0 ? Plural(instances, "instance", "instances") : "";
  if (groups > 0) made += (made.empty() ? "" : " and ") + Plural(groups, "group", "groups") + " of plain artwork";
  std::string files;
  for (const sim::WholeFile& output : outputs)
    files += (files.empty() ? "" : ", ") + (output.standardOutput ? std::string("standard output") : output.path);
  if (const std::string hint = OverlapHint(document, design); !hint.empty())
    std::cerr << "quillane " << kCommand << ": " << hint << "\n";
  std::cerr << "quillane " << kCommand << ": " << made << " in "
            << Plural(document.layers().size(), "layer", "layers") << ", seed " << seed << " -> " << files
            << "\n";
  return 0;
}

}  // namespace

void AddRenderCommand(CLI::App& parent, int& exitCode) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* render = parent.add_subcommand(
      "render", "Make one arrangement as a user of the host would, and write it as SVG (and JSON, PNG)");
  render->footer(
      "Plays the session a user of the host plays: start-up, the filter \"Quillane...\" with its\n"
      "dialog (the preset, the fill mode and every value entered into the dialog's own items,\n"
      "each on its page, with Preview off; then the seed, and OK), shut-down. Then writes the\n"
      "document. The result depends only on the final values and the seed, and every output\n"
      "records both: --from FILE renders it again. A value outside the range of its item is\n"
      "refused: the dialog is cancelled and nothing is written. The outputs' names and folders\n"
      "are checked before anything runs; -o - writes the SVG to standard output.\n\n"
      "Parameters for --set NAME=VALUE, in any case (quillane params lists them with ranges and\n"
      "defaults):\n" +
      NamesHelp() +
      "\n  Check boxes take on or off: --set layer:random-symbols=on"
      "\n  The fill mode: --set fill=MODE, the same as --fill MODE"
      "\n\nExit status: 0 written; 1 bad usage or input (nothing written); 2 the plug-in reported"
      "\na failure (its message is printed; nothing written)."
      "\n\nExamples:"
      "\n  quillane render --preset \"Equal row column grid\" --seed 1 -o grid.svg --json grid.json"
      "\n  quillane render --preset 16 --set symbols=6 --set row:setup.angle=90 -o rows.svg"
      "\n  quillane render --layers 4 --set layer:setup.scale=80 --set layer:start.y=30 -o layers.svg"
      "\n  quillane render --fill \"fill alternate slots\" --set jitter-angle=45 --seed 7 -o a.svg"
      "\n  quillane render --symbols leaf.svg drop.svg --random-symbols --set row:symbols=5 -o mine.svg"
      "\n  quillane render --from grid.svg --set jitter.x=4 -o grid-jitter.svg"
      "\n  quillane render --preset 12 --seed 1 -o - | gzip > grid.svgz"
#if QUILLANE_HAVE_PICTURES
      "\n  quillane render --preset \"two rows/reflected\" -o rows.svg --png rows.png --png-width 400"
      "\n  quillane render --set symbols=200 --set row:symbols=200 -o big.svg --pdf big.pdf --png big.png --dpi 150"
#endif
  );
  render->add_option("-o,--output", options->output,
                     "Write the document as an SVG picture to FILE (- for standard output)")
      ->required()
      ->type_name("FILE");
  render->add_option("--from", options->from,
                     "Render again the design recorded in an SVG or JSON file that quillane wrote; "
                     "--set, --seed and the other options change it further")
      ->type_name("FILE");
  render->add_option("--json", options->json, "Also write the document as JSON to FILE")->type_name("FILE");
  AddPictureOptions(*render, options->pictures);
  options->presetOption =
      render->add_option("--preset", options->preset,
                         "Choose a preset: its id (0 to 17) or its text, case-insensitive (quillane presets)")
          ->type_name("NAME|ID");
  options->fillOption =
      render->add_option("--fill", options->fill, "Choose the fill mode: its id (0 to 10) or its text (quillane params)")
          ->type_name("MODE");
  render->add_option("--set", options->sets, "Enter a value into the dialog, e.g. --set gap.x=30 (repeatable)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  options->layersOption =
      render->add_option("--layers", options->layers, "Extra layer passes (the same as --set layers=N)")
          ->type_name("N");
  render->add_flag("--random-symbols", options->randomSymbols, "Tick \"Symbols [R]\": a random symbol in every slot");
  auto* ordered = render->add_flag("--ordered", options->ordered, "Tick \"Ordered\": the symbols in document order");
  auto* noOrdered = render->add_flag("--no-ordered", options->noOrdered, "Untick \"Ordered\"");
  ordered->excludes(noOrdered);
  auto* link = render->add_flag("--link-proportional", options->linkProportional,
                                "Tick \"Link / proportional\": vertical scale follows horizontal");
  auto* noLink = render->add_flag("--no-link-proportional", options->noLinkProportional,
                                  "Untick \"Link / proportional\"");
  link->excludes(noLink);
  render->add_flag("--random-count", options->randomCount,
                   "Tick \"Random number of symbols\": a random count per row in every pass");
  render->add_flag("--break-link", options->breakLink,
                   "Tick \"Break link with symbol\": plain artwork instead of instances");
  render->add_option("--symbols", options->symbols,
                     "SVG files, one symbol each, in this order, the first selected (default: the built-in six)")
      ->type_name("FILE.svg ...")
      ->expected(1, -1);
  options->seedOption = render->add_option(
      "--seed", options->seed, "Seed of the host's random source (default: from the clock; always printed)")
      ->check([](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 18
                   ? std::string()
                   : "the seed is a whole number from 0 to 999999999999999999, not '" + text + "'";
      })
      ->type_name("N");
  render->add_option("--module", options->module, "Plug-in module to load (default: beside the command)")
      ->type_name("PATH");
  render->add_option("--fail", options->fails,
                     "Make a host operation fail, as a session script's fail line: "
                     "\"OPERATION [after N] [times M] [status CODE]\" (repeatable)")
      ->type_name("RULE");
  render->add_option("--max-art", options->maxArt,
                     "The most art the host's document holds; making more answers the host's "
                     "out-of-memory status -108")
      ->capture_default_str()
      ->check(CLI::PositiveNumber)
      ->type_name("N");
  render->add_flag("-v,--verbose", options->verbose, "Print the session's messages and dialog steps on standard error");
  render->callback([options, &exitCode] { exitCode = Render(*options); });
}

}  // namespace app
