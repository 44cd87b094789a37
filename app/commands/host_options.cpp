/*
 * Registers the host options on a parser command, checks their text, and turns the parsed values
 * into a ready host. A command calls AddHostOptions while building its parser. After parsing it
 * calls ReadHostInputs to read symbol files and fault rules before any work, then SeedOrClock to
 * fix the seed, then OpenSessionHost to load the module and apply the art limit, seed, symbols and
 * faults in that order. HostOptions keeps the parser's Option pointers so that seedGiven and
 * symbolSizeGiven can later ask whether the user typed a value, rather than trusting a 0 default.
 */
#include "app/commands/host_options.h"

#include <charconv>
#include <chrono>
#include <iostream>

#include "app/session/host_session.h"
#include "app/symbols/symbol_lengths.h"
#include "sim/random.h"

namespace app {

std::optional<uint64_t> ParseSeedText(std::string_view text) {
  // Only plain digits pass this test, so empty text, signs, spaces and decimal points give nothing
  // before from_chars is tried.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  uint64_t seed = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), seed);
  // Twenty digits make from_chars report an out-of-range error, and a value that fits in 64 bits
  // but exceeds sim::kMaxSeed is refused as well; the end check requires the whole text to be
  // consumed.
  if (failure != std::errc() || end != text.data() + text.size() || seed > sim::kMaxSeed) return std::nullopt;
  return seed;
}

std::optional<double> ParseSymbolSizeText(std::string_view text) {
  double size = 0;
  // from_chars for double also accepts forms such as "1e2", "inf" and "nan", which the checks
  // below sort out: "12.5" passes, "12pt" stops at 'p' and fails the end check, and "0" fails the
  // lower bound.
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), size);
  // The negated comparisons also turn away NaN, for which every comparison is false, and infinity
  // fails the upper bound.
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() || !(size > 0) ||
      !(size <= kMaxSymbolSize))
    return std::nullopt;
  return size;
}

// Each option writes straight into its HostOptions field, so `options` must outlive the parse.
// --seed, --module and --max-art are added whatever `set` says; the others only when their flag in
// `set` is on.
void AddHostOptions(CLI::App& command, HostOptions& options, const HostOptionSet& set) {
  if (set.symbols)
    command
        .add_option("--symbols", options.symbols,
                    "SVG files: a drawing is one symbol, a symbol library (<symbol>s in its <defs>) one for each "
                    "of its symbols, FILE.svg#ID the one with that id; in this order, the first selected "
                    "(default: the built-in six)")
        ->type_name("FILE.svg ...")
        ->expected(1, -1);
  if (set.symbolSize)
    options.symbolSizeOption =
        command
            .add_option("--symbol-size", options.symbolSize,
                        "Scale each symbol to fit a square of PT points, proportions kept, as the host scales a "
                        "symbol (default: as drawn)")
            ->check([](const std::string& text) {
              // The check returns an empty string to accept or the message the parser shows, and
              // it reuses ParseSymbolSizeText so that what is refused here matches what parsing
              // accepts.
              return ParseSymbolSizeText(text) ? std::string()
                                               : "the symbol size is a number of points above 0, at most " +
                                                     symbol_lengths::NumberText(kMaxSymbolSize) + ", not '" +
                                                     text + "'";
            })
            ->type_name("PT");
  // Setting the field before add_option makes the default both the value used when --seed is
  // absent and the text capture_default_str shows in the help.
  if (set.defaultSeed) options.seed = *set.defaultSeed;
  options.seedOption =
      command
          .add_option("--seed", options.seed,
                      set.defaultSeed ? "Seed of the host's random source"
                                      : "Seed of the host's random source (default: from the clock; always printed)")
          ->check([](const std::string& text) {
            return ParseSeedText(text) ? std::string()
                                       : "the seed is a whole number from 0 to " + std::to_string(sim::kMaxSeed) +
                                             ", not '" + text + "'";
          })
          ->type_name("N");
  // Only a command with a fixed default shows one; otherwise the seed comes from the clock and no
  // default is shown.
  if (set.defaultSeed) options.seedOption->capture_default_str();
  command.add_option("--module", options.module, "Plug-in module to load (default: beside the command)")
      ->type_name("PATH");
  if (set.fail)
    command
        .add_option("--fail", options.fails,
                    "Make a host operation fail, as a session script's fail line: "
                    "\"OPERATION [after N] [times M] [status CODE]\" (repeatable)")
        ->type_name("RULE");
  // capture_default_str shows the field's initial value, sim::kDefaultArtLimit, in the help;
  // PositiveNumber refuses 0 and negatives.
  command
      .add_option("--max-art", options.maxArt,
                  "The most art the host's document holds; making more answers the host's "
                  "out-of-memory status -108")
      ->capture_default_str()
      ->check(CLI::PositiveNumber)
      ->type_name("N");
  if (set.verbose)
    command.add_flag("-v,--verbose", options.verbose,
                     "Print the session's messages and dialog steps on standard error");
}

uint64_t SeedOrClock(const HostOptions& options) {
  // Uses the parser's count rather than seed != 0, so an explicit --seed 0 is honoured.
  if (options.seedGiven()) return options.seed;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Microseconds since the epoch modulo a billion give 0 to 999999999; a clock reading of
  // 1234567890123456 µs yields 890123456.
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) % 1000000000u;
}

bool ReadHostInputs(const HostOptions& options, const char* command, HostInputs* inputs, std::string* error) {
  // Fails before any file is opened when symbols were asked for but this build cannot read SVG.
  if (!options.symbols.empty() && !kCanReadSvg) {
    *error = "--symbols: this build of quillane cannot read SVG files (it was built without libxml2)";
    return false;
  }
  // Files are read in the order given and their symbols appended in that order; the first
  // unreadable file stops the loop with `error` as ReadSymbolFiles set it.
  for (const std::string& path : options.symbols) {
    auto symbols = ReadSymbolFiles(path, error);
    if (!symbols) return false;
    for (SymbolFile& symbol : *symbols) {
      // A removal warning is printed but not fatal; the symbol's name is added only when the file
      // gave more than one symbol.
      if (const std::string warning = RemovedWarning(symbol); !warning.empty())
        std::cerr << "quillane " << command << ": warning: " << path
                  << (symbols->size() > 1 ? " (" + symbol.name + ")" : std::string()) << ": " << warning << "\n";
      inputs->symbols.push_back(std::move(symbol));
    }
  }
  std::string faultLines;
  // Each rule becomes one "fail ..." line of a single script, so --fail "X after 2" is parsed as
  // the line "fail X after 2".
  for (const std::string& fail : options.fails) faultLines += "fail " + fail + "\n";
  inputs->faults = sim::Script::Parse(faultLines, error);
  if (!inputs->faults) {
    *error = "--fail: " + *error;
    return false;
  }
  return true;
}

std::unique_ptr<sim::Host> OpenSessionHost(const HostOptions& options, const HostInputs& inputs, uint64_t seed,
                                           std::ostream& log, std::string* error) {
  // Returns nothing, with OpenHost's reason in `error`, when the module cannot be loaded; every
  // step below needs a live host.
  std::unique_ptr<sim::Host> host = OpenHost(options.module, log, error);
  if (!host) return nullptr;
  // The art limit and the seed are applied before symbols load or fault rules run.
  host->document().SetArtLimit(options.maxArt);
  host->random().Seed(seed);
  if (!inputs.symbols.empty()) LoadSymbols(host->document(), inputs.symbols);
  // A size of 0 means as drawn, so no fitting. Otherwise fitting reads the document's current
  // symbols, whether from files or built in, and loads the fitted copies into the document.
  if (options.symbolSize > 0) {
    // The files' symbols or the built-in ones, each fitted to the size.
    std::vector<SymbolFile> fitted;
    for (const sim::Symbol& symbol : host->document().symbols())
      fitted.push_back(FitSymbol({symbol.name, symbol.artwork, symbol.bounds, {}}, options.symbolSize));
    LoadSymbols(host->document(), fitted);
  }
  // The fault script runs against the finished host; if a rule cannot be set, the host is dropped
  // and nothing is returned.
  if (inputs.faults && !inputs.faults->Run(*host, error)) {
    *error = "--fail: " + *error;
    return nullptr;
  }
  return host;
}

}  // namespace app
