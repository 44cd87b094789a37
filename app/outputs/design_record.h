// The design behind a render, the way every output records it: the seed,
// every value of the dialog by the name and in the form `--set` takes, and
// the document's symbols. Built from the parameter record the host keeps
// after the run, and read back from an SVG or JSON file that quillane wrote
// (`quillane render --from FILE`).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/session/design_plan.h"
#include "sim/design.h"
#include "sim/host.h"

namespace app {

// The design of the host's current document: its stored parameter record
// and symbols, and the seed. `decimals` is how many decimal places the
// dialog's fields keep; every value whose text would not type back into
// the dialog as the very same stored value is named in *untypable (when
// not null).
sim::Design DesignOf(sim::Host& host, uint64_t seed, int32_t decimals, std::vector<std::string>* untypable);

// The design recorded in an SVG or JSON file that quillane wrote; nothing,
// with "FILE: reason" in *error, for a file that cannot be read, is neither,
// or records no design.
std::optional<sim::Design> ReadDesignFile(const std::string& path, std::string* error);

// The same for a text already in memory; name is what the messages call it.
std::optional<sim::Design> ParseDesign(const std::string& name, const std::string& text, std::string* error);

}  // namespace app
