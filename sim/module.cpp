/*
 * Loads a plug-in module, either from the program's registry of linked modules or through the
 * system loader, and keeps its handle and entry point. A path found in the registry is never
 * looked for as a file. Unload gives back only real library handles and leaves the path and entry
 * name in place, so the same module can be loaded again.
 */
#include "sim/module.h"

#if defined(_WIN32)
#include <windows.h>
#elif !defined(__wasi__)
#include <dlfcn.h>
#endif

namespace sim {
namespace {

// The linked modules never go away: a Module keeps no handle on them.
std::vector<LinkedModule>& LinkedModules() {
  // A function-local static is constructed on first use, so LinkModule works even when called
  // during static initialisation.
  static std::vector<LinkedModule> modules;
  return modules;
}

// Stands for a loaded linked module in handle_ (never dereferenced).
int linkedHandle;

}  // namespace

void LinkModule(LinkedModule module) {
  for (LinkedModule& known : LinkedModules())
    if (known.path == module.path) {
      known = std::move(module);
      return;
    }
  LinkedModules().push_back(std::move(module));
}

const LinkedModule* FindLinkedModule(const std::string& path) {
  for (const LinkedModule& known : LinkedModules())
    if (known.path == path) return &known;
  return nullptr;
}

bool Module::Load(const std::string& path, std::string* error, const std::string& entryName) {
  // Unloading first means a failed load leaves nothing loaded.
  Unload();
  // A registered path with no matching entry fails here without trying a file of that name.
  if (const LinkedModule* linked = FindLinkedModule(path)) {
    for (const auto& [name, entry] : linked->entries)
      if (name == entryName && entry != nullptr) {
        // The address of linkedHandle marks a linked module as loaded; Unload recognises it and
        // skips the system call.
        handle_ = &linkedHandle;
        entry_ = entry;
        path_ = path;
        entryName_ = entryName;
        return true;
      }
    *error = path + " has no entry point " + entryName;
    return false;
  }
#if defined(_WIN32)
  HMODULE handle = LoadLibraryA(path.c_str());
  if (handle == nullptr) {
    *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Through the generic function type: the entry's true type is known from
  // the module's property list, not from the system's declaration.
  auto entry = reinterpret_cast<PluginMainProc>(
      reinterpret_cast<void (*)()>(GetProcAddress(handle, entryName.c_str())));
  if (entry == nullptr) {
    FreeLibrary(handle);
    *error = path + " has no entry point " + entryName;
    return false;
  }
#elif !defined(__wasi__)
  // RTLD_NOW resolves every symbol while loading, so a missing one fails here rather than at its
  // first call. RTLD_LOCAL keeps the module's symbols out of other libraries' lookups.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror can return null, hence the fallback message.
    const char* why = dlerror();
    *error = why ? why : ("cannot load " + path);
    return false;
  }
  auto entry = reinterpret_cast<PluginMainProc>(dlsym(handle, entryName.c_str()));
  if (entry == nullptr) {
    dlclose(handle);
    *error = path + " has no entry point " + entryName;
    return false;
  }
#endif
#if defined(__wasi__)
  *error = "cannot load " + path + ": this build has linked modules only";
  return false;
#else
  handle_ = handle;
  entry_ = entry;
  path_ = path;
  entryName_ = entryName;
  return true;
#endif
}

void Module::Unload() {
  if (handle_ == nullptr) return;
#if defined(_WIN32)
  if (handle_ != &linkedHandle) FreeLibrary(static_cast<HMODULE>(handle_));
#elif !defined(__wasi__)
  if (handle_ != &linkedHandle) dlclose(handle_);
#endif
  // path_ and entryName_ are kept on purpose, so Host::Send and Host::Reload can load the same
  // file again.
  handle_ = nullptr;
  entry_ = nullptr;
}

}  // namespace sim
