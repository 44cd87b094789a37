// The 64-bit Windows command and module, run under Wine, against the Linux
// build: every session script gives the same output and the same exported
// document, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/folder_run.h"
#include "tests/support/session_scripts.h"

namespace {

namespace fs = std::filesystem;

using test::FolderRun;
using test::Quoted;
using test::RunIn;

std::string ReadFile(const fs::path& path) { return test::ReadWhole(path); }

// Empty when the two texts are the same; otherwise the first place where they differ, with each
// side labelled.
std::string Differs(const std::string& wine, const std::string& linux) {
  return test::FirstDifference(wine, linux, "Wine", "Linux");
}

// WINEDEBUG=-all silences Wine's own diagnostics, so only the command writes to its output
// streams; the arguments are appended as they are, so the caller quotes any path in them.
std::string Wine(const std::string& arguments) {
  return "WINEPREFIX=" + Quoted(QUILLANE_WINE_PREFIX) + " WINEDEBUG=-all " + Quoted(QUILLANE_WINE64) + " " +
         Quoted(std::string(QUILLANE_WIN64_DIR) + "/quillane.exe") + " " + arguments;
}

// Each session and each side has its own folder, so the two runs do not overwrite each other's
// document.json and trace.txt.
fs::path SessionFolder(const std::string& session, const std::string& side) {
  return test::SessionFolder("quillane_windows_sessions", session, side);
}

class WineSessionTest : public ::testing::TestWithParam<const char*> {};

// The Linux run is the reference: its checks are fatal, since without its output there is nothing
// to compare; the Wine checks are not, so every stream that differs is reported.
TEST_P(WineSessionTest, GivesTheLinuxOutputAndDocument) {
  const std::string session = GetParam();
  const fs::path linuxFolder = SessionFolder(session, "linux");
  const fs::path wineFolder = SessionFolder(session, "wine");
  // Relative names: each run writes its trace and document into its own working folder.
  const std::string arguments = "run --trace trace.txt session.txt";

  const FolderRun linuxRun = RunIn(linuxFolder, Quoted(QUILLANE_COMMAND_PATH) + " " + arguments);
  ASSERT_EQ(linuxRun.exitCode, 0) << linuxRun.err;
  ASSERT_FALSE(linuxRun.out.empty());
  const std::string linuxDocument = ReadFile(linuxFolder / "document.json");
  ASSERT_FALSE(linuxDocument.empty()) << "the Linux run exported no document";
  const std::string linuxTrace = ReadFile(linuxFolder / "trace.txt");
  ASSERT_FALSE(linuxTrace.empty()) << "the Linux run wrote no trace";

  const FolderRun wineRun = RunIn(wineFolder, Wine(arguments));
  EXPECT_EQ(wineRun.exitCode, 0) << wineRun.err;
  EXPECT_EQ(Differs(wineRun.out, linuxRun.out), "") << "standard output";
  EXPECT_EQ(Differs(ReadFile(wineFolder / "document.json"), linuxDocument), "") << "document.json";
  EXPECT_EQ(Differs(ReadFile(wineFolder / "trace.txt"), linuxTrace), "") << "call journal";
}

INSTANTIATE_TEST_SUITE_P(Sessions, WineSessionTest, ::testing::ValuesIn(test::kSessionScripts),
                         [](const auto& tested) { return std::string(tested.param); });

// The Windows host reads the property list from the file before it runs any
// of its code: a file without one is refused.
TEST(WineCommand, RefusesAModuleWithoutAPropertyList) {
  const fs::path folder = SessionFolder("default_go", "no_property_list");
  // The command program itself is given as the module: a valid PE file without a property list.
  const FolderRun run = RunIn(folder, Wine("run --module " + Quoted(std::string(QUILLANE_WIN64_DIR) + "/quillane.exe") +
                                     " session.txt"));
  // Refused with exit code 1, the reason on standard error, and nothing on standard output.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("has no valid property list"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
