// The 32-bit x86 Linux command and module (4-byte pointers, the 32-bit
// calling convention, SSE float arithmetic), run under qemu-i386, against
// this build: every session script gives the same output, call journal and
// exported document, byte for byte. The one difference is the size of the
// plug-in's globals block, six fields of pointer width: 24 bytes there, as
// in the host's own 32-bit process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/folder_run.h"
#include "tests/support/session_scripts.h"

namespace {

namespace fs = std::filesystem;

const fs::path kLinux32Dir = QUILLANE_LINUX32_DIR;

using test::FolderRun;
using test::Quoted;
using test::RunIn;

std::string ReadFile(const fs::path& path) { return test::ReadWhole(path); }

std::string FirstDifference(const std::string& got, const std::string& want) {
  return test::FirstDifference(got, want, "32-bit", "64-bit");
}

std::string Qemu(const std::string& arguments) {
  return Quoted(QUILLANE_QEMU_I386) + " " + Quoted((kLinux32Dir / "bin/quillane").string()) + " " + arguments;
}

using test::GlobalsAllocation;
using test::WithNativeGlobalsSize;

fs::path SessionFolder(const std::string& session, const std::string& side) {
  return test::SessionFolder("quillane_linux32_sessions", session, side);
}

// Both files of the 32-bit build are 32-bit x86 ELF files: ELFCLASS32, EM_386.
TEST(Linux32Build, IsThirtyTwoBitX86) {
  for (const char* name : {"bin/quillane", "bin/Quillane.so"}) {
    const std::string image = ReadFile(kLinux32Dir / name);
    ASSERT_GE(image.size(), 20u) << name << " is missing; make linux32 builds it";
    EXPECT_EQ(image.substr(0, 4), "\x7f" "ELF") << name;
    EXPECT_EQ(image[4], 1) << name << " is not a 32-bit ELF file";
    EXPECT_EQ(static_cast<uint8_t>(image[18]) | static_cast<uint8_t>(image[19]) << 8, 3) << name << " is not for i386";
  }
}

class Linux32SessionTest : public ::testing::TestWithParam<const char*> {};

TEST_P(Linux32SessionTest, GivesThisBuildsOutputAndDocument) {
  const std::string session = GetParam();
  const fs::path nativeFolder = SessionFolder(session, "native");
  const fs::path qemuFolder = SessionFolder(session, "linux32");
  const std::string arguments = "run --trace trace.txt session.txt";

  const FolderRun nativeRun = RunIn(nativeFolder, Quoted(QUILLANE_COMMAND_PATH) + " " + arguments);
  ASSERT_EQ(nativeRun.exitCode, 0) << nativeRun.err;
  ASSERT_FALSE(nativeRun.out.empty());
  const std::string nativeDocument = ReadFile(nativeFolder / "document.json");
  ASSERT_FALSE(nativeDocument.empty()) << "this build's run exported no document";
  const std::string nativeTrace = ReadFile(nativeFolder / "trace.txt");
  ASSERT_NE(nativeTrace.find(GlobalsAllocation(6 * sizeof(void*))), std::string::npos) << nativeTrace;

  const FolderRun qemuRun = RunIn(qemuFolder, Qemu(arguments));
  EXPECT_EQ(qemuRun.exitCode, 0) << qemuRun.err;
  EXPECT_EQ(qemuRun.err, "");
  EXPECT_EQ(FirstDifference(qemuRun.out, nativeRun.out), "") << "standard output";
  EXPECT_EQ(FirstDifference(ReadFile(qemuFolder / "document.json"), nativeDocument), "") << "document.json";
  const std::string qemuTrace = ReadFile(qemuFolder / "trace.txt");
  EXPECT_NE(qemuTrace.find(GlobalsAllocation(24)), std::string::npos) << "the globals block is not 24 bytes";
  EXPECT_EQ(FirstDifference(WithNativeGlobalsSize(qemuTrace), nativeTrace), "") << "call journal";
}

INSTANTIATE_TEST_SUITE_P(Sessions, Linux32SessionTest, ::testing::ValuesIn(test::kSessionScripts),
                         [](const auto& tested) { return std::string(tested.param); });

// The 32-bit command renders a preset the same way: the same SVG picture.
TEST(Linux32Render, DrawsThisBuildsPicture) {
  const fs::path nativeFolder = SessionFolder("default_go", "render_native");
  const fs::path qemuFolder = SessionFolder("default_go", "render_linux32");
  const std::string arguments = "render --preset 14 --layers 3 --set jitter-angle=40 --seed 7 -o picture.svg";
  const FolderRun nativeRun = RunIn(nativeFolder, Quoted(QUILLANE_COMMAND_PATH) + " " + arguments);
  ASSERT_EQ(nativeRun.exitCode, 0) << nativeRun.err;
  const FolderRun qemuRun = RunIn(qemuFolder, Qemu(arguments));
  EXPECT_EQ(qemuRun.exitCode, 0) << qemuRun.err;
  EXPECT_EQ(FirstDifference(qemuRun.out, nativeRun.out), "") << "standard output";
  const std::string picture = ReadFile(nativeFolder / "picture.svg");
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(FirstDifference(ReadFile(qemuFolder / "picture.svg"), picture), "") << "picture.svg";
}

}  // namespace
