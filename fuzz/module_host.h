// The stand-in host with the plug-in module loaded and started, shared by
// every execution of a fuzz target that drives the module: loading and
// starting it once keeps each execution to the work under test. Art is
// capped low so that no input can make a slow execution.
#pragma once

#include <sstream>
#include <string>

#include "sim/host.h"

namespace fuzz {

struct ModuleHost {
  std::ostringstream out;  // the host's messages; cleared after each execution
  sim::Host host{out};
  ModuleHost() {
    std::string error;
    if (!host.LoadModule(QUILLANE_MODULE_PATH, &error)) __builtin_trap();
    host.document().SetArtLimit(4000);
    if (host.Startup() != kNoError) __builtin_trap();
  }
};

// The one host of this process (never destroyed: the fuzzer exits without
// running destructors).
inline ModuleHost& TheModuleHost() {
  static ModuleHost* shared = new ModuleHost;
  return *shared;
}

}  // namespace fuzz
