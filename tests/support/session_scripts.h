// The session scripts of tests/windows/sessions, which every other build of
// the command (Windows under Wine, 32-bit Linux under qemu) must play as this
// build does, and what those tests need around them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace test {

// The names of the scripts, tests/windows/sessions/NAME.txt.
inline constexpr const char* kSessionScripts[] = {"default_go", "dialog_preset", "jitter_seed", "break_link",
                                                  "failure"};

// A fresh folder for one side of one session, holding a copy of the script
// as session.txt: TempDir/group/session/side.
inline std::filesystem::path SessionFolder(const std::string& group, const std::string& session,
                                           const std::string& side) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) / group / session / side;
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(fs::path(QUILLANE_SOURCE_DIR) / "tests/windows/sessions" / (session + ".txt"),
                folder / "session.txt");
  return folder;
}

// The journal line of the plug-in's globals block's allocation, for a block
// of size bytes. The block is six fields of pointer width: 24 bytes in a
// 32-bit process, as in the host's own; the one line of the journal where a
// 32-bit build differs from this one.
inline std::string GlobalsAllocation(size_t size) { return "AllocateBlock " + std::to_string(size) + " \"globals\""; }

// A 32-bit build's journal with the globals block's size written as on this
// build.
inline std::string WithNativeGlobalsSize(std::string journal) {
  const std::string from = GlobalsAllocation(24);
  const std::string to = GlobalsAllocation(6 * sizeof(void*));
  for (size_t at = journal.find(from); at != std::string::npos; at = journal.find(from, at + to.size())) {
    journal.replace(at, from.size(), to);
  }
  return journal;
}

}  // namespace test
