// The release files of make dist: the Windows zip holds exactly the module
// and its install text; the Linux archive and the Debian package each run
// the command with the module they carry, as this build does (and
// Inkscape's effect with it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/folder_run.h"

namespace {

namespace fs = std::filesystem;

// Release file names are assembled from definitions the build supplies, so the tests look for
// exactly the files make dist wrote for this version and architecture; any mismatched piece makes
// HoldsTheReleaseFiles fail on its exact set comparison.
const std::string kVersion = QUILLANE_VERSION;
const fs::path kDist = QUILLANE_DIST_DIR;
const std::string kZip = "quillane-" + kVersion + "-windows-x86.zip";
const std::string kArchiveFolder = "quillane-" + kVersion + "-linux-" + QUILLANE_LINUX_ARCH;
const std::string kArchive = kArchiveFolder + ".tar.gz";
const std::string kPackage = "quillane_" + kVersion + "_" + QUILLANE_DEB_ARCH + ".deb";
// The static page's zip, made when the build was given make web's folder.
const fs::path kWebDir = QUILLANE_WEB_DIR;
// The folder name is also the prefix that every entry of the web zip must start with in
// HoldsTheStaticPageAsBuilt.
const std::string kWebFolder = "quillane-" + kVersion + "-web";
const std::string kWebZip = kWebFolder + ".zip";

using test::FolderRun;
using test::Quoted;
using test::RunIn;

// All content checks below compare whole files as strings, so they are byte-for-byte comparisons.
std::string ReadFile(const fs::path& path) { return test::ReadWhole(path); }

// Splits on newline only: a carriage return before it stays in the line, a last line without a
// newline is still kept, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Each test gets its own named folder under the test temp dir, removed first so files left by an
// earlier run cannot make a check pass.
fs::path ScratchFolder(const std::string& name) {
  const fs::path folder = fs::path(::testing::TempDir()) / "quillane_dist" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The leading space lets this be appended straight after the quoted command; its output names are
// relative, so the files land in the folder RunIn runs in.
const char kRender[] = " render --preset 3 --layers 2 --seed 4 -o picture.svg --json picture.json";

// What this build's command writes for kRender: the release files must give the same.
struct Rendered {
  // out is the command's standard output; svg and json are the contents of the two files kRender
  // names.
  std::string out, svg, json;
};
// The exit code is checked with EXPECT, not ASSERT, so the files are still read and compared after
// a failed run.
Rendered RenderWith(const fs::path& folder, const std::string& command) {
  const FolderRun run = RunIn(folder, Quoted(command) + kRender);
  EXPECT_EQ(run.exitCode, 0) << command << ": " << run.err;
  return {run.out, ReadFile(folder / "picture.svg"), ReadFile(folder / "picture.json")};
}
// Inkscape's effect as Inkscape runs it, by the program its .inx names in
// the release file: the same document as this build's command writes.
void ExpectSameEffect(const fs::path& folder, const fs::path& program) {
  // Both programs read the same small document with one symbol in its defs and get the same
  // arguments; the build's command takes them through its inkscape subcommand.
  std::ofstream(folder / "effect.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><defs><symbol id="dot"><circle r="4"/>)"
      << R"(</symbol></defs></svg>)";
  const std::string arguments = " --symbols=5 --jitter_y=20 --seed=2 effect.svg";
  const FolderRun packaged = RunIn(folder, Quoted(program.string()) + arguments);
  const FolderRun built = RunIn(folder, Quoted(QUILLANE_COMMAND_PATH) + " inkscape" + arguments);
  EXPECT_EQ(packaged.exitCode, 0) << program << ": " << packaged.err;
  // Requiring a use element in the build's output stops two empty outputs from comparing equal.
  EXPECT_NE(built.out.find("<use"), std::string::npos) << built.err;
  EXPECT_EQ(packaged.out, built.out);
}

// want comes from this build; requiring its picture to be non-empty stops two runs that wrote
// nothing from matching.
void ExpectSameRender(const Rendered& got, const Rendered& want) {
  EXPECT_FALSE(want.svg.empty());
  EXPECT_EQ(got.out, want.out);
  EXPECT_EQ(got.svg, want.svg);
  EXPECT_EQ(got.json, want.json);
}

// Exact set equality, so a stray or missing file fails; the web zip is expected only when the
// build was given a web folder.
TEST(DistFolder, HoldsTheReleaseFiles) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(kDist)) names.insert(entry.path().filename().string());
  std::set<std::string> want{kZip, kArchive, kPackage};
  if (!kWebDir.empty()) want.insert(kWebZip);
  EXPECT_EQ(names, want);
}

// The web zip unpacks into one folder holding the static page exactly as
// make web wrote it: every file, each byte for byte.
TEST(WebZip, HoldsTheStaticPageAsBuilt) {
  if (kWebDir.empty()) GTEST_SKIP() << "no static page in this build (make web)";
  const fs::path folder = ScratchFolder("web");
  // Entries are listed before unpacking; rfind with position 0 is a prefix test, returning 0 only
  // when the entry starts with the folder name and slash.
  const FolderRun list = RunIn(folder, "cmake -E tar tf " + Quoted((kDist / kWebZip).string()));
  ASSERT_EQ(list.exitCode, 0) << list.err;
  for (const std::string& entry : Lines(list.out))
    EXPECT_EQ(entry.rfind(kWebFolder + "/", 0), 0u) << entry << " is outside the zip's folder";
  const FolderRun extract = RunIn(folder, "cmake -E tar xf " + Quoted((kDist / kWebZip).string()));
  ASSERT_EQ(extract.exitCode, 0) << extract.err;

  // directory_iterator does not descend, so only top-level names are compared and read.
  std::set<std::string> built, zipped;
  for (const auto& entry : fs::directory_iterator(kWebDir)) built.insert(entry.path().filename().string());
  for (const auto& entry : fs::directory_iterator(folder / kWebFolder))
    zipped.insert(entry.path().filename().string());
  EXPECT_EQ(zipped, built);
  // These three names keep the test from passing when both folders are empty and the set equality
  // holds trivially.
  for (const char* name : {"index.html", "quillane.wasm", "host.js"}) EXPECT_TRUE(zipped.count(name)) << name;
  for (const std::string& name : built)
    EXPECT_EQ(ReadFile(folder / kWebFolder / name), ReadFile(kWebDir / name)) << name;
}

TEST(WindowsZip, HoldsExactlyTheModuleAndTheInstallText) {
  const fs::path folder = ScratchFolder("zip");
  // Sorting makes the check independent of the zip's entry order; exactly two entries means no
  // folder and no extra file.
  const FolderRun list = RunIn(folder, "cmake -E tar tf " + Quoted((kDist / kZip).string()));
  ASSERT_EQ(list.exitCode, 0) << list.err;
  std::vector<std::string> entries = Lines(list.out);
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"INSTALL.txt", "Quillane.aip"}));

  const FolderRun extract = RunIn(folder, "cmake -E tar xf " + Quoted((kDist / kZip).string()));
  ASSERT_EQ(extract.exitCode, 0) << extract.err;
  const std::string module = ReadFile(folder / "Quillane.aip");
  ASSERT_FALSE(module.empty());
  // Byte equality with this build's 32-bit module, plus the MZ header that starts every Windows
  // executable image.
  EXPECT_EQ(module, ReadFile(QUILLANE_WIN32_MODULE)) << "not the 32-bit module of this build";
  EXPECT_EQ(module.substr(0, 2), "MZ");
  const std::string text = ReadFile(folder / "INSTALL.txt");
  EXPECT_NE(text.find("Quillane " + kVersion), std::string::npos) << text;
  EXPECT_NE(text.find("Plug-ins"), std::string::npos) << text;
  // Only the presence of a CRLF is checked, not that every line ends with one.
  EXPECT_NE(text.find("\r\n"), std::string::npos) << "Windows line ends";
}

TEST(LinuxArchive, RunsTheCommandWithTheModuleBesideIt) {
  const fs::path folder = ScratchFolder("archive");
  // The listing includes directory entries with a trailing slash, which is why top and inkscape/
  // appear in the expected set.
  const FolderRun list = RunIn(folder, "tar tzf " + Quoted((kDist / kArchive).string()));
  ASSERT_EQ(list.exitCode, 0) << list.err;
  std::set<std::string> entries;
  for (const std::string& line : Lines(list.out)) entries.insert(line);
  const std::string top = kArchiveFolder + "/";
  std::set<std::string> expected{top, top + "quillane", top + "Quillane.so", top + "README.md", top + "quillane.1",
                                 top + "INSTALL"};
#if QUILLANE_HAVE_INKSCAPE
  // The effect files are expected only in builds configured with them, so one test covers both
  // kinds of build.
  expected.insert({top + "inkscape/", top + "inkscape/quillane.inx", top + "inkscape/quillane-inkscape"});
#endif
  EXPECT_EQ(entries, expected);

  ASSERT_EQ(RunIn(folder, "tar xzf " + Quoted((kDist / kArchive).string())).exitCode, 0);
  const fs::path command = folder / kArchiveFolder / "quillane";
  // The exact version line, newline included, shows the unpacked command runs from where it was
  // unpacked.
  EXPECT_EQ(RunIn(folder, Quoted(command.string()) + " --version").out, "quillane " + kVersion + "\n");

  // The reference render runs in a separate folder so the two runs cannot overwrite each other's
  // files.
  const fs::path mine = ScratchFolder("archive_render_build");
  ExpectSameRender(RenderWith(folder, command.string()), RenderWith(mine, QUILLANE_COMMAND_PATH));
#if QUILLANE_HAVE_INKSCAPE
  ExpectSameEffect(folder, folder / kArchiveFolder / "inkscape/quillane-inkscape");
#endif
}

// dpkg -I: the package's name, version, architecture and the libraries it
// needs, read off its files.
TEST(DebianPackage, DeclaresItsVersionAndDependencies) {
  // dpkg -I prints control fields indented by one space, so each field is searched with a leading
  // newline and space to match it as a whole line.
  const FolderRun info = RunIn(ScratchFolder("deb_info"), "dpkg -I " + Quoted((kDist / kPackage).string()));
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("\n Package: quillane\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\n Version: " + kVersion + "\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find(std::string("\n Architecture: ") + QUILLANE_DEB_ARCH + "\n"), std::string::npos);
  const size_t depends = info.out.find("\n Depends: ");
  ASSERT_NE(depends, std::string::npos) << "no dependencies declared:\n" << info.out;
  // Cuts out the Depends line alone, from just after its newline up to the next newline, so
  // library names elsewhere in the output do not count.
  const std::string line = info.out.substr(depends + 1, info.out.find('\n', depends + 1) - depends - 1);
  for (const char* library : {"libc6 (>=", "libstdc++6 (>=", "libgcc-s1 (>="}) {
    EXPECT_NE(line.find(library), std::string::npos) << library << " missing from " << line;
  }
}

// dpkg -x into a scratch root: the command there finds the module the
// package carries (../lib/quillane from its own folder), and no other.
TEST(DebianPackage, RunsFromAScratchRootWithItsOwnModule) {
  const fs::path root = ScratchFolder("deb_root");
  // dpkg -x only unpacks the files under root, without installing, so usr below is inside the
  // scratch folder.
  const FolderRun extract = RunIn(root, "dpkg -x " + Quoted((kDist / kPackage).string()) + " root");
  ASSERT_EQ(extract.exitCode, 0) << extract.err;
  const fs::path usr = root / "root/usr";
  for (const char* file : {"bin/quillane", "lib/quillane/Quillane.so", "share/man/man1/quillane.1.gz",
                           "share/doc/quillane/README.md"}) {
    EXPECT_TRUE(fs::is_regular_file(usr / file)) << file;
  }
  const std::string command = (usr / "bin/quillane").string();
  EXPECT_EQ(RunIn(root, Quoted(command) + " --version").out, "quillane " + kVersion + "\n");

  const fs::path mine = ScratchFolder("deb_render_build");
  ExpectSameRender(RenderWith(root, command), RenderWith(mine, QUILLANE_COMMAND_PATH));

#if QUILLANE_HAVE_INKSCAPE
  ExpectSameEffect(root, usr / "share/inkscape/extensions/quillane-inkscape");
  EXPECT_TRUE(fs::is_regular_file(usr / "share/inkscape/extensions/quillane.inx"));
#endif

  // With the packaged module removed the render must fail, showing the command does not fall back
  // to another module.
  fs::remove(usr / "lib/quillane/Quillane.so");
  const FolderRun without = RunIn(root, Quoted(command) + kRender);
  EXPECT_NE(without.exitCode, 0) << "rendered without the package's module";
}

// The man page is written from the command's help: every subcommand has its
// section, and the version is the command's.
TEST(ManPage, IsTheCommandsHelp) {
  const fs::path folder = ScratchFolder("man");
  ASSERT_EQ(RunIn(folder, "tar xzf " + Quoted((kDist / kArchive).string())).exitCode, 0);
  const std::string page = ReadFile(folder / kArchiveFolder / "quillane.1");
  // The page must carry the man title macro for section 1 and this build's version.
  EXPECT_NE(page.find(".TH QUILLANE \"1\""), std::string::npos) << page.substr(0, 400);
  EXPECT_NE(page.find(kVersion), std::string::npos);
  const std::string help = RunIn(folder, Quoted(QUILLANE_COMMAND_PATH) + " --help").out;
  // Each subcommand must appear both as an indented line in --help and as a subsection of the
  // page, so one missing from either fails.
  for (const char* command : {"run", "render", "presets", "params", "about"}) {
    EXPECT_NE(help.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    EXPECT_NE(page.find(std::string(".SS \"quillane ") + command + "\""), std::string::npos) << command;
  }
  const std::string renderHelp = RunIn(folder, Quoted(QUILLANE_COMMAND_PATH) + " render --help").out;
  // The first line of render's help must appear verbatim in the page; at throws if the help
  // printed nothing, which fails the test.
  const std::string line = Lines(renderHelp).at(0);
  EXPECT_NE(page.find(line), std::string::npos) << line;
}

}  // namespace
