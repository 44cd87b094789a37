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
#include "app/commands/host_options.h"
#if QUILLANE_HAVE_INKSCAPE
#include "app/inkscape/document_symbols.h"
#endif
#if QUILLANE_HAVE_JSON_INPUT
#include "app/outputs/design_file.h"
#endif
#include "app/outputs/design_record.h"
#include "app/session/design_plan.h"
#include "app/session/dialog_users.h"
#include "app/session/host_session.h"
#include "app/outputs/output_files.h"
#include "app/outputs/output_formats.h"
#include "app/outputs/overlap_hint.h"
#include "app/session/option_text.h"
#include "app/outputs/picture_options.h"
#include "app/symbols/svg_symbols.h"
#include "sim/default_document.h"
#include "sim/interrupts.h"
#include "sim/script.h"
#include "sim/status_text.h"
#include "sim/whole_files.h"

namespace app {
namespace {

constexpr const char* kCommand = "render";

// Everything the render parser fills. The three Option pointers let PlanDialog tell a typed option
// from its default, since an empty preset or --layers 0 could also be typed.
struct RenderOptions {
  OutputPaths outputs;
  std::string from;
  PictureOptions pictures;
  std::string preset;
  std::string fill;
  std::vector<std::string> sets;
  int layers = 0;
  // Each on/off pair maps to one check box; with both false the box is left as the dialog has it.
  bool breakLink = false, randomSymbols = false, ordered = false, noOrdered = false;
  bool linkProportional = false, noLinkProportional = false, randomCount = false;
  HostOptions host;

  CLI::Option* presetOption = nullptr;
  CLI::Option* fillOption = nullptr;
  CLI::Option* layersOption = nullptr;
};

// Prints one line prefixed with the command name and returns 1, the bad-usage-or-input exit
// status.
int Fail(const std::string& message) {
  std::cerr << "quillane " << kCommand << ": " << message << "\n";
  return 1;
}

// `name` must be one that FindValue knows, because its result is dereferenced at once; the error
// text it fills is ignored.
Setting CheckBox(const char* name, bool on) {
  std::string ignored;
  return Setting{*FindValue(name, &ignored), 0, on, on ? "on" : "off"};
}

// The names of the symbols the document will have: the files' or the built-in ones.
std::vector<std::string> SymbolNames(const std::vector<SymbolFile>& files) {
  // With no files, a throwaway default document is loaded only to read its symbol names.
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

// `after` follows every word and `between` precedes all but the first: Joined({"a","b"}, " ",
// ".svg") gives "a.svg b.svg".
std::string Joined(const std::vector<std::string>& words, const std::string& between, const std::string& after = "") {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : between) + word + after;
  return text;
}

// Plural(1, "layer", "layers") gives "1 layer"; Plural(0, ...) gives "0 layers".
std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What the dialog's user will enter, from --from and the options: the
// design read back goes in first, as typed values; every option of the
// command comes on top of it. False with the reason.
bool PlanDialog(const RenderOptions& options, DialogPlan* plan, std::optional<sim::Design>* from,
                std::string* error) {
  if (!options.from.empty()) {
    // Refused because the values read back cover every item of the dialog, as the message says.
    if (options.presetOption->count() > 0) {
      *error = "--from gives every value of the dialog: a --preset under them would change nothing";
      return false;
    }
    *from = ReadDesignFile(options.from, error);
    if (!*from) {
      *error = "--from " + *error;
      return false;
    }
    for (const sim::DesignValue& value : (*from)->values) {
      const std::string text = value.name + "=" + value.text;
      // A fill entry is a choice rather than an item value, so it sets plan->fill instead of a
      // setting; a later fill replaces an earlier one.
      if (const auto fill = FillSetting(text)) {
        plan->fill = *fill;
        continue;
      }
      const auto setting = ParseSetting(text, error);
      if (!setting) {
        *error = "--from " + options.from + ": " + *error;
        return false;
      }
      plan->settings.push_back(*setting);
    }
  }
  // Command-line preset and fill replace what --from set, and the command's settings below are
  // appended after the design's.
  if (options.presetOption->count() > 0) plan->preset = options.preset;
  if (options.fillOption->count() > 0) plan->fill = options.fill;
  // Marks where the command's own settings begin, so the no-effect warning below covers only what
  // the user typed.
  const size_t fromSettings = plan->settings.size();
  if (options.layersOption->count() > 0) {
    // --layers is passed as the text "layers=N", so --layers 4 is checked exactly like --set
    // layers=4.
    const auto layers = ParseSetting("layers=" + std::to_string(options.layers), error);
    if (!layers) return false;
    plan->settings.push_back(*layers);
  }
  if (options.randomSymbols) plan->settings.push_back(CheckBox("random-symbols", true));
  if (options.ordered || options.noOrdered) plan->settings.push_back(CheckBox("ordered", options.ordered));
  if (options.linkProportional || options.noLinkProportional)
    plan->settings.push_back(CheckBox("link-proportional", options.linkProportional));
  if (options.randomCount) plan->settings.push_back(CheckBox("random-count", true));
  if (options.breakLink) plan->settings.push_back(CheckBox("break-link", true));
  // --set entries are appended last, in the order typed, after the flags above.
  for (const std::string& text : options.sets) {
    if (const auto fill = FillSetting(text)) {
      plan->fill = *fill;
      continue;
    }
    const auto setting = ParseSetting(text, error);
    if (!setting) return false;
    plan->settings.push_back(*setting);
  }
  // A value the generator never reads is entered all the same, as the dialog takes it.
  for (size_t i = fromSettings; i < plan->settings.size(); ++i) {
    const NamedValue& target = plan->settings[i].target;
    if (HasNoEffect(target))
      std::cerr << "quillane " << kCommand << ": warning: " << target.FullName()
                << " has no effect: the arrangement does not use it on the " << PageName(target.page)
                << " page (it is kept in the parameters all the same)\n";
  }
  return true;
}

// A design read back was made with some symbols (a design that names none
// says nothing about them): the command must have the same. False with
// what to give instead.
bool CheckDesignSymbols(const RenderOptions& options, const sim::Design& from, const std::vector<SymbolFile>& symbols,
                        std::string* error) {
  // A design naming no symbols passes; otherwise the names must match exactly and in the same
  // order.
  if (from.symbols.empty()) return true;
  const std::vector<std::string> names = SymbolNames(symbols);
  if (names == from.symbols) return true;
  const std::vector<std::string> builtIn = SymbolNames({});
  // A design made with leaf and drop gets "give --symbols leaf.svg drop.svg (in this order), ...";
  // a design made with the built-in set is told to leave out --symbols.
  const std::string made = from.symbols == builtIn ? "the built-in symbols (" + Joined(builtIn, ", ") + ")"
                                                   : "the symbols " + Joined(from.symbols, ", ");
  const std::string give = from.symbols == builtIn
                               ? "leave out --symbols"
                               : "give --symbols " + Joined(from.symbols, " ", ".svg") +
                                     " (in this order), or the symbol library files that hold them";
  *error = "--from " + options.from + " was made with " + made + ", not with " + Joined(names, ", ") + ": " + give;
  return false;
}

// The session a user of the host plays: start-up, the filter with its
// dialog, shut-down. The host and the design it made, or the exit status
// of a session that made nothing (its message printed).
struct Session {
  // The host stays set on failures that happen after it opened, so callers must check exitCode as
  // well.
  std::unique_ptr<sim::Host> host;
  sim::Design design;
  int exitCode = 0;
};

// `selected`: the symbol the design's document had selected in its palette,
// when the symbols come from that document.
Session PlaySession(const RenderOptions& options, DialogPlan plan, const HostInputs& inputs, uint64_t seed,
                    std::optional<uint32_t> selected) {
  Session session;
  std::string error;
  NullStream quiet;
  // Without -v, the host's messages go to a stream that discards them.
  std::ostream& log = options.host.verbose ? std::cerr : static_cast<std::ostream&>(quiet);
  PlanUser user(std::move(plan));
  session.host = OpenSessionHost(options.host, inputs, seed, log, &error);
  if (!session.host) {
    session.exitCode = Fail(error);
    return session;
  }
  sim::Host& host = *session.host;
  // The selection is applied before Startup, and only when the index falls within the symbols
  // loaded; otherwise it is ignored.
  if (selected && *selected < inputs.symbols.size()) host.document().SelectSymbol(static_cast<int32_t>(*selected));
  // The plan's driver answers the plug-in's dialog during Startup and Filter, and it is cleared
  // only after Shutdown.
  host.dialogs().SetDriver(&user);
  host.Startup();
  const Status status = host.Filter();
  // The design, from the record the filter keeps, as the dialog left it.
  std::vector<std::string> untypable;
  // The design is read only on success and otherwise stays default; the selected index and the
  // symbol size are recorded either way.
  if (status == kNoError && user.error().empty()) session.design = DesignOf(host, seed, user.decimals(), &untypable);
  if (selected) session.design.selected = *selected;
  session.design.symbolSize = options.host.symbolSize;
  // Shutdown runs on every path once the host is open, before any failure is reported.
  host.Shutdown();
  host.dialogs().SetDriver(nullptr);
  WarnAboutLeftovers(host, kCommand);

  // An entry the dialog refused is reported ahead of the plug-in's status and ends with exit code
  // 1.
  if (!user.error().empty()) {
    session.exitCode = Fail(user.error() + "\nnothing written");
    return session;
  }
  if (status != kNoError) {
    std::string said;
    // The texts of any other dialogs the plug-in showed are quoted, one per line, as the failure's
    // explanation; with none, the message notes whether the parameter dialog ever opened.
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
    // 2 is the exit status for a failure the plug-in reported.
    session.exitCode = 2;
    return session;
  }
  // Only a warning: the outputs are still written.
  for (const std::string& value : untypable)
    std::cerr << "quillane " << kCommand << ": warning: the dialog cannot take " << value
              << " exactly; rendering from the files written may not give the same picture\n";
  return session;
}

// The document, written whole, with its design: every file or none. Then
// what was made and where it went, on standard error.
int WriteOutputs(const RenderOptions& options, const sim::Document& document, const sim::Design& design,
                 uint64_t seed) {
  std::string error;
  std::vector<sim::WholeFile> outputs;
  std::vector<std::string> notes;
  // Every file is built in memory first, and the notes are printed even when building fails.
  const bool ready = MakeOutputs(options.outputs, {document, &design, options.pictures, ProgressTerminal()}, &outputs,
                                 &notes, &error);
  for (const std::string& note : notes) std::cerr << "quillane " << kCommand << ": " << note << "\n";
  if (!ready) return Fail(error + "\nnothing written");
  if (!sim::WriteAllOrNothing(outputs, &error)) return Fail(error + "\nnothing written");

  const size_t instances = document.liveCount(sim::ArtKind::kInstance);
  const size_t groups = document.liveCount(sim::ArtKind::kGroup);
  // 3 instances and 0 groups gives "3 instances"; 0 and 2 gives "2 groups of plain artwork"; 3 and
  // 2 joins both with "and"; 0 and 0 gives "0 instances".
  std::string made = groups == 0 || instances > 0 ? Plural(instances, "instance", "instances") : "";
  if (groups > 0) made += (made.empty() ? "" : " and ") + Plural(groups, "group", "groups") + " of plain artwork";
  std::string files;
  for (const sim::WholeFile& output : outputs)
    files += (files.empty() ? "" : ", ") + (output.standardOutput ? std::string("standard output") : output.path);
  // A multi-line hint gets the command prefix on each of its lines.
  if (const std::string hint = OverlapHint(document, design); !hint.empty()) {
    std::istringstream lines(hint);
    for (std::string line; std::getline(lines, line);) std::cerr << "quillane " << kCommand << ": " << line << "\n";
  }
  std::cerr << "quillane " << kCommand << ": " << made << " in "
            << Plural(document.layers().size(), "layer", "layers") << ", seed " << seed << " -> " << files
            << "\n";
  return 0;
}

int Render(const RenderOptions& options) {
  // Ctrl-C or SIGTERM leaves no staging file behind.
  sim::EndOnInterrupt();
  // Everything the user typed is checked before the host starts.
  std::string error;
  // The outputs are checked at their planned paths before the host runs, so a bad name costs no
  // session.
  if (!CheckPictureOptions(options.pictures, &error)) return Fail(error);
  if (!CheckOutputs(PlannedOutputs(options.outputs), &error)) return Fail(error + "\nnothing written");
  DialogPlan plan;
  std::optional<sim::Design> from;
  if (!PlanDialog(options, &plan, &from, &error)) return Fail(error);
  HostInputs inputs;
  if (!ReadHostInputs(options.host, kCommand, &inputs, &error)) return Fail(error);
  // A drawing program's document that Inkscape's effect wrote into holds
  // the symbols of its design itself.
  std::optional<uint32_t> selected;
  // A design file holds its symbols, already at the design's symbol size.
  bool symbolsFromDesign = false;
#if QUILLANE_HAVE_JSON_INPUT
  // Applies only without --symbols. A --from file whose first non-blank character is '{' is read
  // as a design file, and its stored symbols replace the inputs, together with the selection the
  // design recorded.
  if (from && options.host.symbols.empty()) {
    std::ifstream file(options.from, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '{') {
      auto opened = ReadOpenedDesign(options.from, text, &error);
      if (!opened) return Fail("--from " + error);
      if (!opened->symbols.empty()) {
        inputs.symbols.clear();
        for (sim::Symbol& symbol : opened->symbols)
          inputs.symbols.push_back({std::move(symbol.name), std::move(symbol.artwork), symbol.bounds, {}});
        selected = static_cast<uint32_t>(from->selected);
        symbolsFromDesign = true;
      }
    }
  }
#endif
#if QUILLANE_HAVE_INKSCAPE
  // Applies only when no design-file symbols were found, --symbols is absent, and the design names
  // symbols other than the built-in ones. A file without "<symbol" keeps the current symbols, and
  // the check below then reports the mismatch.
  if (from && !symbolsFromDesign && options.host.symbols.empty() && !from->symbols.empty() &&
      from->symbols != SymbolNames({})) {
    std::ifstream file(options.from, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    if (text.find("<symbol") != std::string::npos) {
      auto own = inkscape::SymbolsOfDocumentText(text, &error);
      if (!own) return Fail("--from " + options.from + ": " + error);
      inputs.symbols = std::move(*own);
      selected = from->selected;
    }
  }
#endif
  if (from && !CheckDesignSymbols(options, *from, inputs.symbols, &error)) return Fail(error);
  // The seed given, or the design's, or one from the clock.
  const uint64_t seed = options.host.seedGiven() || !from ? SeedOrClock(options.host) : from->seed;
  plan.seed = seed;

  // The symbols at the size given, or at the design's.
  RenderOptions sized = options;
  // Symbols from a design file are already at the design's size, so 0 (as drawn) avoids fitting
  // them twice; otherwise the design's size is reused unless --symbol-size was typed.
  if (from && !options.host.symbolSizeGiven()) sized.host.symbolSize = symbolsFromDesign ? 0 : from->symbolSize;

  Session session = PlaySession(sized, std::move(plan), inputs, seed, selected);
  if (!session.host || session.exitCode != 0) return session.exitCode;
  // The record then keeps the design's size instead of the 0 used to skip fitting, so rendering
  // from the outputs again gives the same symbols.
  if (symbolsFromDesign && !options.host.symbolSizeGiven()) session.design.symbolSize = from->symbolSize;
  return WriteOutputs(options, session.host->document(), session.design, seed);
}

}  // namespace

void AddRenderCommand(CLI::App& parent, int& exitCode) {
  // Shared and captured by the callback, so the options outlive this function; exitCode is
  // captured by reference and must outlive parsing.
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
      "\n  quillane render --symbols shapes.svg --symbol-size 40 --random-symbols -o shapes-out.svg"
      "\n  quillane render --from grid.svg --set jitter.x=4 -o grid-jitter.svg"
      "\n  quillane render --preset 12 --seed 1 -o - | gzip > grid.svgz"
#if QUILLANE_HAVE_PICTURES
      "\n  quillane render --preset \"two rows/reflected\" -o rows.svg --png rows.png --png-width 400"
      "\n  quillane render --set symbols=200 --set row:symbols=200 -o big.svg --pdf big.pdf --png big.png --dpi 150"
#endif
  );
  AddOutputOptions(*render, options->outputs);
  render->add_option("--from", options->from,
                     "Render again the design recorded in an SVG or JSON file that quillane wrote; "
                     "--set, --seed and the other options change it further")
      ->type_name("FILE");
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
  // With excludes, the parser refuses both flags of the pair given together.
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
  AddHostOptions(*render, options->host);
  // The callback runs only when render is the chosen subcommand, after parsing has filled the
  // options.
  render->callback([options, &exitCode] { exitCode = Render(*options); });
}

}  // namespace app
