// The Windows zip's own module, run for real: unpacked into a folder with the
// 32-bit Windows command beside it (build/win32/quillane.exe, which loads the
// module beside itself), run under Wine's 32-bit loader, it plays every
// session script as this Linux build does: the same output, the same
// exported document, and the same call journal but for the globals block's
// size (24 bytes in a 32-bit process, as in the host's).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/folder_run.h"
#include "tests/support/session_scripts.h"

namespace {

namespace fs = std::filesystem;

using test::FolderRun;
using test::GlobalsAllocation;
using test::Quoted;
using test::RunIn;
using test::WithNativeGlobalsSize;

const fs::path kZip = fs::path(QUILLANE_DIST_DIR) / ("quillane-" + std::string(QUILLANE_VERSION) + "-windows-x86.zip");
const std::string kGroup = "quillane_windows_zip";

std::string ReadFile(const fs::path& path) { return test::ReadWhole(path); }

std::string Differs(const std::string& wine, const std::string& linux) {
  return test::FirstDifference(wine, linux, "Windows 32-bit", "Linux");
}

// The 32-bit command of the folder the test runs in, under Wine.
std::string Wine32(const std::string& arguments) {
  return "WINEPREFIX=" + Quoted(QUILLANE_WINE_PREFIX) + " WINEDEBUG=-all " + Quoted(QUILLANE_WINE) +
         " quillane.exe " + arguments;
}

// A session folder holding what the zip holds, unpacked there, and the
// 32-bit command.
fs::path ZipFolder(const std::string& session, const std::string& side) {
  const fs::path folder = test::SessionFolder(kGroup, session, side);
  const FolderRun unpack = RunIn(folder, "cmake -E tar xf " + Quoted(kZip.string()));
  EXPECT_EQ(unpack.exitCode, 0) << kZip << " (make dist writes it): " << unpack.err;
  fs::copy_file(fs::path(QUILLANE_WIN32_DIR) / "quillane.exe", folder / "quillane.exe");
  return folder;
}

class WindowsZipSessionTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowsZipSessionTest, GivesTheLinuxOutputJournalAndDocument) {
  const std::string session = GetParam();
  const fs::path linuxFolder = test::SessionFolder(kGroup, session, "linux");
  const fs::path wineFolder = ZipFolder(session, "wine32");
  ASSERT_TRUE(fs::exists(wineFolder / "Quillane.aip")) << "the zip holds no Quillane.aip";
  const std::string arguments = "run --trace trace.txt session.txt";

  const FolderRun linuxRun = RunIn(linuxFolder, Quoted(QUILLANE_COMMAND_PATH) + " " + arguments);
  ASSERT_EQ(linuxRun.exitCode, 0) << linuxRun.err;
  ASSERT_FALSE(linuxRun.out.empty());
  const std::string linuxDocument = ReadFile(linuxFolder / "document.json");
  ASSERT_FALSE(linuxDocument.empty()) << "the Linux run exported no document";
  const std::string linuxTrace = ReadFile(linuxFolder / "trace.txt");
  ASSERT_NE(linuxTrace.find(GlobalsAllocation(6 * sizeof(void*))), std::string::npos) << linuxTrace;

  const FolderRun wineRun = RunIn(wineFolder, Wine32(arguments));
  EXPECT_EQ(wineRun.exitCode, 0) << wineRun.err;
  EXPECT_EQ(Differs(wineRun.err, linuxRun.err), "") << "standard error";
  EXPECT_EQ(Differs(wineRun.out, linuxRun.out), "") << "standard output";
  EXPECT_EQ(Differs(ReadFile(wineFolder / "document.json"), linuxDocument), "") << "document.json";
  const std::string wineTrace = ReadFile(wineFolder / "trace.txt");
  EXPECT_NE(wineTrace.find(GlobalsAllocation(24)), std::string::npos) << "the globals block is not 24 bytes";
  EXPECT_EQ(Differs(WithNativeGlobalsSize(wineTrace), linuxTrace), "") << "call journal";
}

INSTANTIATE_TEST_SUITE_P(Sessions, WindowsZipSessionTest, ::testing::ValuesIn(test::kSessionScripts),
                         [](const auto& tested) { return std::string(tested.param); });

// The command loads the module beside itself and no other: without the
// zip's file there, it runs nothing and names the file it looked for.
TEST(WindowsZipModule, IsTheOneTheCommandLoads) {
  const fs::path folder = ZipFolder("default_go", "no_module");
  fs::remove(folder / "Quillane.aip");
  const FolderRun run = RunIn(folder, Wine32("run session.txt"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(folder.filename().string() + "\\Quillane.aip"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(folder / "document.json"));
}

// Under Wine a file is often named by its Unix path: it is a path, not an
// option.
TEST(WindowsZipCommand, TakesAUnixPathForAFile) {
  const fs::path linuxFolder = test::SessionFolder(kGroup, "dialog_preset", "unix_path_linux");
  const fs::path wineFolder = ZipFolder("dialog_preset", "unix_path_wine32");
  const FolderRun linuxRun = RunIn(linuxFolder, Quoted(QUILLANE_COMMAND_PATH) + " run session.txt");
  ASSERT_EQ(linuxRun.exitCode, 0) << linuxRun.err;
  const std::string script = fs::absolute(wineFolder / "session.txt").string();
  ASSERT_EQ(script.front(), '/');
  const FolderRun wineRun = RunIn(wineFolder, Wine32("run " + Quoted(script)));
  EXPECT_EQ(wineRun.exitCode, 0) << wineRun.err;
  EXPECT_EQ(Differs(wineRun.out, linuxRun.out), "") << "standard output";
  EXPECT_EQ(Differs(ReadFile(wineFolder / "document.json"), ReadFile(linuxFolder / "document.json")), "")
      << "document.json";
}

// The same module draws a preset with jitter as the Linux build does: the
// same SVG picture and JSON record.
TEST(WindowsZipRender, DrawsTheLinuxPicture) {
  const fs::path linuxFolder = test::SessionFolder(kGroup, "default_go", "render_linux");
  const fs::path wineFolder = ZipFolder("default_go", "render_wine32");
  const std::string arguments =
      "render --preset 14 --layers 3 --set jitter-angle=40 --seed 7 -o picture.svg --json picture.json";
  const FolderRun linuxRun = RunIn(linuxFolder, Quoted(QUILLANE_COMMAND_PATH) + " " + arguments);
  ASSERT_EQ(linuxRun.exitCode, 0) << linuxRun.err;
  const std::string picture = ReadFile(linuxFolder / "picture.svg");
  ASSERT_FALSE(picture.empty());

  const FolderRun wineRun = RunIn(wineFolder, Wine32(arguments));
  EXPECT_EQ(wineRun.exitCode, 0) << wineRun.err;
  EXPECT_EQ(Differs(wineRun.out, linuxRun.out), "") << "standard output";
  EXPECT_EQ(Differs(ReadFile(wineFolder / "picture.svg"), picture), "") << "picture.svg";
  EXPECT_EQ(Differs(ReadFile(wineFolder / "picture.json"), ReadFile(linuxFolder / "picture.json")), "")
      << "picture.json";
}

}  // namespace
