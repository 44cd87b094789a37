// One run of the Inkscape effect: the arguments Inkscape passes (one --id
// per selected object, every value of the .inx as --NAME=VALUE, the path of
// a copy of the document last), the document's symbols made the stand-in
// host's, the plug-in run through the host as `quillane render` runs it
// (its dialog worked as a user would: the preset or the values, then one
// generation right after the seed), and the whole document written back
// with one Inkscape layer per layer pass on top of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "sim/document.h"

namespace app::inkscape {

struct EffectArguments {
  std::vector<std::string> selected;                          // the ids of the selected objects, in order
  std::vector<std::pair<std::string, std::string>> values;    // --NAME=VALUE, as given
  std::string document;                                       // the path of the document
  // Not passed by Inkscape: what a person testing the effect may add.
  std::string module;               // the plug-in module (default: beside the command)
  std::vector<std::string> fails;   // host operations made to fail, as `quillane render --fail` takes them
  size_t maxArt = sim::kDefaultArtLimit;
};

// Reads the arguments; nothing, with the reason in *error, when there is no
// document or an argument cannot be read.
std::optional<EffectArguments> ParseEffectArguments(const std::vector<std::string>& arguments, std::string* error);

// Runs the effect and writes the resulting document to out. Returns 0; or,
// with nothing written, a non-zero exit status with the one sentence a
// person can act on in *message: 1 for a document or value that cannot be
// used, 2 for a failure the plug-in reports.
int RunEffect(const EffectArguments& arguments, std::ostream& out, std::string* message);

// The message for a document without symbols.
extern const char* const kNoSymbolsMessage;

}  // namespace app::inkscape
