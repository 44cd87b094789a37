// The module file as the host sees it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/host.h"
#include "sim/module.h"
#include "sim/resources.h"

namespace {

// Runs nm on the file's dynamic symbol table and keeps the third field of each line, the symbol
// name. If popen fails, it returns an empty set, which fails the export test.
std::set<std::string> DefinedFunctions(const std::string& path) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    char address[64], type[8], name[400];
    // Lines without all three fields are skipped; the widths leave room for each terminator.
    if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3) names.insert(name);
  }
  pclose(pipe);
  return names;
}

TEST(ModuleFile, ExportsOnlyPluginMain) {
  // The comparison is set equality, so any other defined dynamic symbol fails the test.
  EXPECT_EQ(DefinedFunctions(QUILLANE_MODULE_PATH), std::set<std::string>{"PluginMain"});
}

TEST(ModuleFile, UnloadReallyUnloads) {
  sim::Module module;
  std::string error;
  ASSERT_TRUE(module.Load(QUILLANE_MODULE_PATH, &error)) << error;
  ASSERT_NE(module.entry(), nullptr);
  module.Unload();
  // With RTLD_NOLOAD, dlopen returns null when the library is no longer resident, so this shows
  // Unload released it completely.
  EXPECT_EQ(dlopen(QUILLANE_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(ModuleFile, MissingFileIsAnError) {
  sim::Module module;
  std::string error;
  EXPECT_FALSE(module.Load("/nonexistent/Quillane.so", &error));
  EXPECT_FALSE(error.empty());
  // A failed Load leaves the module not loaded.
  EXPECT_FALSE(module.loaded());
}

// A module linked into the program (the browser's build has nothing else):
// the host finds it by path, reads its resources and reaches its code
// through the entry point its property list names, as it does a file's.
std::vector<std::string> linkedCalls;

// Records each call as "caller/selector" in the global list, so a test can see what the host sent.
Status LinkedEntry(const char* caller, const char* selector, void*) {
  linkedCalls.push_back(std::string(caller) + "/" + selector);
  return kNoError;
}

// Takes the real module's resource section, so the linked module carries genuine resources; on
// failure it returns an empty image.
std::vector<uint8_t> ModuleResourceImage() {
  std::string error;
  auto image = sim::ReadElfSection(QUILLANE_MODULE_PATH, ".quillane_resources", &error);
  EXPECT_TRUE(image) << error;
  return image ? *image : std::vector<uint8_t>{};
}

TEST(LinkedModule, HostLoadsItAndSendsThroughItsEntryPoint) {
  sim::LinkModule({"linked/Quillane", {{"PluginMain", &LinkedEntry}}, ModuleResourceImage()});
  // The list is global, so it is cleared right before the calls this test counts.
  linkedCalls.clear();
  std::ostringstream out;
  sim::Host host(out);
  std::string error;
  ASSERT_TRUE(host.LoadModule("linked/Quillane", &error)) << error;
  EXPECT_NE(host.resources().Raw("PIPL", sim::kPropertyListId), nullptr);
  ASSERT_EQ(host.Startup(), kNoError);
  ASSERT_EQ(linkedCalls.size(), 1u);
  // The two macros and "/" join into a single string literal at compile time.
  EXPECT_EQ(linkedCalls[0], kSPInterfaceCaller "/" kSPInterfaceStartupSelector);
  // Unloading and loading again finds the same linked module; no file is opened.
  ASSERT_EQ(host.Unload(), kNoError);
  EXPECT_FALSE(host.module().loaded());
  ASSERT_EQ(host.Reload(), kNoError);
  EXPECT_TRUE(host.module().loaded());
  // The entry is the very function pointer that was registered.
  EXPECT_EQ(host.module().entry(), &LinkedEntry);
}

TEST(LinkedModule, WrongEntryNameOrBadResourcesAreErrors) {
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, PluginMainProc>> entries;
    bool realResources;
    const char* message;
  };
  const Case cases[] = {
      {"no entry of the listed name", {{"OtherMain", &LinkedEntry}}, true, "has no entry point PluginMain"},
      {"a null entry", {{"PluginMain", nullptr}}, true, "has no entry point PluginMain"},
      {"no resources", {{"PluginMain", &LinkedEntry}}, false, ""},
  };
  for (const Case& c : cases) {
    // Each case registers under the same name before loading it.
    sim::LinkModule({"linked/broken", c.entries, c.realResources ? ModuleResourceImage() : std::vector<uint8_t>{}});
    std::ostringstream out;
    sim::Host host(out);
    std::string error;
    EXPECT_FALSE(host.LoadModule("linked/broken", &error)) << c.why;
    // For the empty expected message, find("") returns 0, so that case only requires the load to
    // fail, with any error text.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
    EXPECT_FALSE(host.module().loaded()) << c.why;
  }
}

}  // namespace
