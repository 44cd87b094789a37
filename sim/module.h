// A plug-in module file, loaded with the system's loader. The host finds
// the one entry point by name and can unload and load the file again.
//
// Where there is no system loader (the browser's build) the module's code is
// linked into the program instead and registered under a path with its entry
// points and compiled resources; the host then finds it there exactly as it
// finds a file, and still reaches its code only through the entry point.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "api/message.h"

namespace sim {

struct LinkedModule {
  std::string path;
  std::vector<std::pair<std::string, PluginMainProc>> entries;  // by name
  std::vector<uint8_t> resources;                                // a compiled resource file (.res) image
};

// Registers a linked module (replacing one of the same path); Load and
// ModuleResources::LoadFromModule look for linked modules before files.
void LinkModule(LinkedModule module);
const LinkedModule* FindLinkedModule(const std::string& path);

class Module {
 public:
  Module() = default;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  ~Module() { Unload(); }

  // Loads the file and finds the entry point of that name. On failure
  // returns false and says why in *error; nothing stays loaded.
  bool Load(const std::string& path, std::string* error,
            const std::string& entryName = kPluginEntryName);
  void Unload();

  bool loaded() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }
  const std::string& entryName() const { return entryName_; }
  PluginMainProc entry() const { return entry_; }

 private:
  void* handle_ = nullptr;
  PluginMainProc entry_ = nullptr;
  std::string path_;
  std::string entryName_ = kPluginEntryName;
};

}  // namespace sim
