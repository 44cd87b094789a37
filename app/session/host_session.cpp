/*
 * Locates the plug-in module and opens a host around it. OpenHost builds a host that logs to the
 * given stream and loads the module from the given path, or from DefaultModulePath when the path
 * is empty; on failure it returns null with the loader's reason in *error. WarnAboutLeftovers
 * prints one warning on standard error for each item the host reports as left behind.
 */
#include "app/session/host_session.h"

#include <iostream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace app {

std::string DefaultModulePath() {
#if defined(_WIN32)
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self = path;
  const char* name = "Quillane.aip";
#else
  char path[4096] = "";
  // When readlink fails it returns -1, so self stays empty, folder is empty and the bare module
  // name is returned, relative to the working directory.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string self = length > 0 ? std::string(path, static_cast<size_t>(length)) : "";
  const char* name = "Quillane.so";
#endif
  const size_t slash = self.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
#if !defined(_WIN32)
  // Installed, the command is in PREFIX/bin and the module in
  // PREFIX/lib/quillane; the module beside the command (a build folder, the
  // release archive) comes first.
  const std::string beside = folder + name;
  const std::string installed = folder + "../lib/quillane/" + name;
  // The installed path is chosen only when nothing is beside the command and the installed module
  // exists; otherwise the path beside the command is returned even when it is missing.
  if (access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0) return installed;
#endif
  return folder + name;
}

std::unique_ptr<sim::Host> OpenHost(const std::string& modulePath, std::ostream& log, std::string* error) {
  auto host = std::make_unique<sim::Host>(log);
  if (!host->LoadModule(modulePath.empty() ? DefaultModulePath() : modulePath, error)) return nullptr;
  return host;
}

void WarnAboutLeftovers(const sim::Host& host, const char* command) {
  for (const std::string& left : host.Leftovers())
    std::cerr << "quillane " << command << ": warning: the plug-in left behind " << left << "\n";
}

}  // namespace app
