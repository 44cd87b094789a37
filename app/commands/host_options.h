// The options of the commands that open the stand-in host (render, dialog,
// run and the commands to come), registered and checked in one place, and
// the host they open.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/symbols/svg_symbols.h"
#include "sim/document.h"
#include "sim/host.h"
#include "sim/script.h"

namespace app {

struct HostOptions {
  std::vector<std::string> symbols;  // --symbols: SVG files (FILE.svg#ID: one symbol of a library)
  double symbolSize = 0;             // --symbol-size: each symbol fits a square of this many points; 0: as drawn
  uint64_t seed = 0;                 // --seed, when given (seedGiven())
  std::string module;                // --module: empty, the module beside the command
  std::vector<std::string> fails;    // --fail: fault rules, a session script's fail lines
  size_t maxArt = sim::kDefaultArtLimit;
  bool verbose = false;  // -v: the session's messages on standard error

  CLI::Option* seedOption = nullptr;
  bool seedGiven() const { return seedOption != nullptr && seedOption->count() > 0; }
  CLI::Option* symbolSizeOption = nullptr;
  bool symbolSizeGiven() const { return symbolSizeOption != nullptr && symbolSizeOption->count() > 0; }
};

// Which of the options a command takes, and its words for --seed.
struct HostOptionSet {
  bool symbols = true;
  bool symbolSize = true;
  bool fail = true;
  bool verbose = true;
  // Empty: "from the clock; always printed". Otherwise the default seed,
  // shown in the help.
  std::optional<uint64_t> defaultSeed;
};

// Adds --symbols, --symbol-size, --seed, --module, --fail, --max-art and
// -v (those of `set`) to the command, each with its one check: the seed is
// a whole number from 0 to sim::kMaxSeed, the symbol size a number of
// points above 0 up to kMaxSymbolSize, the art limit a positive number.
void AddHostOptions(CLI::App& command, HostOptions& options, const HostOptionSet& set = {});

// The seed in text ("0" to "9223372036854775807", digits only); nothing
// when the text is anything else.
std::optional<uint64_t> ParseSeedText(std::string_view text);

// The seed given, or one from the clock (under a billion, so that it is
// short to type again).
uint64_t SeedOrClock(const HostOptions& options);

// What the host is given before it starts, read and checked before any
// work: the symbol files (a warning on standard error names what a file
// lost) and the fault rules. False with the reason.
struct HostInputs {
  std::vector<SymbolFile> symbols;
  std::optional<sim::Script> faults;
};
bool ReadHostInputs(const HostOptions& options, const char* command, HostInputs* inputs, std::string* error);

// The symbol size in text: a number of points above 0, at most
// kMaxSymbolSize; nothing for anything else.
std::optional<double> ParseSymbolSizeText(std::string_view text);

// The host of a session: the module loaded, the art limit set, the random
// source seeded, the symbol files in its document (none: its built-in
// symbols), each fitted to --symbol-size when given, the fault rules in
// force. Its messages go to `log`. Nothing,
// with the reason, when the module cannot be loaded or a rule not set.
std::unique_ptr<sim::Host> OpenSessionHost(const HostOptions& options, const HostInputs& inputs, uint64_t seed,
                                           std::ostream& log, std::string* error);

}  // namespace app
