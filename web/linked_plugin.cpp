#include "web/linked_plugin.h"

#include <cstddef>
#include <cstdint>

#include "api/message.h"
#include "sim/module.h"

// The module's one entry point, declared here as the host knows it: the
// plug-in's own headers are not part of this layer.
extern "C" Status PluginMain(const char* caller, const char* selector, void* message);

// The module's compiled resources (.res), written by embed_resources.cmake.
extern const uint8_t kPluginResources[];
extern const size_t kPluginResourcesSize;

namespace web {

void LinkPlugin() {
  sim::LinkedModule plugin;
  plugin.path = kPluginPath;
  plugin.entries.emplace_back(kPluginEntryName, &PluginMain);
  plugin.resources.assign(kPluginResources, kPluginResources + kPluginResourcesSize);
  sim::LinkModule(std::move(plugin));
}

}  // namespace web
