// Files written whole or not at all: every file of a set is written, or none
// is touched, standard output included, and the reason names the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/interrupts.h"
#include "sim/whole_files.h"
#include "tests/support/command_line.h"

namespace {

namespace fs = std::filesystem;

// A file of a case: its name in the test's folder ("-": standard output,
// "" the folder itself), and its text, or the reason its writer refuses.
struct Planned {
  const char* name;
  const char* text;
  const char* refusal = nullptr;
};

struct WholeCase {
  const char* name;
  std::vector<Planned> files;
  const char* error;  // empty: all written
};

const WholeCase kCases[] = {
    {"TwoFilesAndStandardOutput", {{"a.txt", "first"}, {"-", "shown"}, {"b.txt", "second"}}, ""},
    {"ReplacesAnExistingFile", {{"kept.txt", "new"}}, ""},
    {"WriterRefusesTheLast",
     {{"a.txt", "first"}, {"-", "shown"}, {"kept.txt", "new"}, {"b.txt", "", "symbol \"x\" cannot be drawn"}},
     "cannot write FOLDER/b.txt: symbol \"x\" cannot be drawn"},
    {"WriterRefusesStandardOutput", {{"a.txt", "first"}, {"-", "", "no page"}},
     "cannot write to standard output: no page"},
    {"TargetIsAFolder", {{"a.txt", "first"}, {"sub", "text"}}, "cannot write FOLDER/sub: it is a folder"},
    {"FolderMissing", {{"a.txt", "first"}, {"missing/c.txt", "text"}},
     "cannot write FOLDER/missing/c.txt: No such file or directory"},
    {"SamePathTwice", {{"a.txt", "first"}, {"sub/../a.txt", "again"}}, "FOLDER/sub/../a.txt: given as two outputs"},
    {"StandardOutputTwice", {{"-", "one"}, {"-", "two"}}, "standard output is given twice"},
};

class WholeFiles : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeFiles, WritesEveryFileOrTouchesNone) {
  const WholeCase& c = GetParam();
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/kept.txt", "old");
  fs::create_directories(folder + "/sub/inside");
  const std::vector<std::string> before = test::FilesIn(folder);

  std::vector<sim::WholeFile> files;
  for (const Planned& planned : c.files) {
    const bool out = std::string(planned.name) == "-";
    files.push_back({out ? "-" : folder + "/" + planned.name,
                     [planned](std::ostream& stream, std::string* why) {
                       if (planned.refusal == nullptr) return !!(stream << planned.text);
                       stream << "half";  // what a failing writer may leave in its stream
                       *why = planned.refusal;
                       return false;
                     },
                     out});
  }
  std::ostringstream shown;
  std::streambuf* standard = std::cout.rdbuf(shown.rdbuf());
  std::string error;
  const int recorded = sim::RecordedStagingFiles();
  const bool written = sim::WriteAllOrNothing(files, &error);
  std::cout.rdbuf(standard);
  // Renamed or removed, every staging file has left the table an interrupt
  // empties: otherwise it fills, and writing fails.
  EXPECT_EQ(sim::RecordedStagingFiles(), recorded);

  if (std::string(c.error).empty()) {
    ASSERT_TRUE(written) << error;
    std::string expectedShown;
    for (const Planned& planned : c.files) {
      if (std::string(planned.name) == "-") expectedShown += planned.text;
      else EXPECT_EQ(test::ReadFile(folder + "/" + planned.name), planned.text) << planned.name;
    }
    EXPECT_EQ(shown.str(), expectedShown);
    return;
  }
  EXPECT_FALSE(written);
  std::string expected = c.error;
  if (const size_t at = expected.find("FOLDER"); at != std::string::npos) expected.replace(at, 6, folder);
  EXPECT_EQ(error, expected);
  EXPECT_EQ(test::FilesIn(folder), before) << "no file made, no staging file left";
  EXPECT_EQ(test::ReadFile(folder + "/kept.txt"), "old");
  EXPECT_EQ(shown.str(), "") << "standard output gets nothing unless every file is written";
}

INSTANTIATE_TEST_SUITE_P(Table, WholeFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WholeCase>& tested) { return tested.param.name; });

TEST(WholeFiles, OneFileKeepsItsOldTextWhenItsWriterFails) {
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/d.json", "old");
  std::string error;
  ASSERT_TRUE(sim::WriteFileWhole(folder + "/d.json", [](std::ostream& out) { out << "new"; }, &error)) << error;
  EXPECT_EQ(test::ReadFile(folder + "/d.json"), "new");
  EXPECT_FALSE(sim::WriteFileWhole(folder + "/d.json", [](std::ostream& out) { out.setstate(std::ios::badbit); },
                                   &error));
  EXPECT_EQ(error.rfind("cannot write " + folder + "/d.json: ", 0), 0u) << error;
  EXPECT_EQ(test::ReadFile(folder + "/d.json"), "new");
  EXPECT_EQ(test::FilesIn(folder), std::vector<std::string>{"d.json"});
}

// Writers of one path each stage their own file under a name no one can
// plant a link at beforehand: links at the names staging files once had
// are left alone, and of two writers at once the path ends up holding one
// of their texts whole.
TEST(WholeFiles, WritersAtOnceLeaveOneWholeFileAndFollowNoLink) {
  const std::string folder = test::TestFolder();
  const std::string path = folder + "/out.svg";
  const std::string victim = folder + "/victim.txt";
  test::WriteFile(victim, "keep me");
  for (const std::string& planted : {path + ".partial", path + ".partial-" + std::to_string(::getpid())})
    fs::create_symlink(victim, planted);

  std::vector<std::thread> writers;
  std::vector<bool> written(6);
  for (size_t w = 0; w < written.size(); ++w)
    writers.emplace_back([&, w] {
      written[w] = sim::WriteFileWhole(
          path, [w](std::ostream& out) { out << std::string(3 << 20, static_cast<char>('a' + w)); }, nullptr);
    });
  for (std::thread& writer : writers) writer.join();
  for (size_t w = 0; w < written.size(); ++w) EXPECT_TRUE(written[w]) << "writer " << w;

  const std::string text = test::ReadFile(path);
  ASSERT_EQ(text.size(), size_t{3} << 20);
  EXPECT_EQ(text.find_first_not_of(text[0]), std::string::npos) << "the file mixes the writers' texts";
  EXPECT_EQ(test::ReadFile(victim), "keep me");
  // Only the planted links stay beside the file: no staging file is left.
  EXPECT_EQ(test::FilesIn(folder),
            (std::vector<std::string>{"out.svg", "out.svg.partial", "out.svg.partial-" + std::to_string(::getpid()),
                                      "victim.txt"}));

  std::string first, second;
  const int a = sim::CreateStagingFile(path, &first), b = sim::CreateStagingFile(path, &second);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(sim::RecordedStagingFiles(), 2);
  ::close(a);
  ::close(b);
  sim::RemoveStagingFile(first);
  sim::RemoveStagingFile(second);
  EXPECT_EQ(sim::RecordedStagingFiles(), 0);
  EXPECT_EQ(test::FilesIn(folder), (std::vector<std::string>{"out.svg", "out.svg.partial",
                                                             "out.svg.partial-" + std::to_string(::getpid()),
                                                             "victim.txt"}));
}

// The table of staging files has a fixed size: when it is full no staging
// file is made (none could be removed on an interrupt), and each one taken
// out makes room again.
TEST(WholeFiles, StagingFilesBeyondTheTableAreRefused) {
  const std::string folder = test::TestFolder();
  const std::string path = folder + "/out.svg";
  std::vector<std::pair<int, std::string>> made;
  for (int i = sim::RecordedStagingFiles(); i < sim::kMostStagingFiles; ++i) {
    std::string staging;
    const int fd = sim::CreateStagingFile(path, &staging);
    ASSERT_GE(fd, 0) << i;
    made.emplace_back(fd, staging);
  }
  std::string staging;
  errno = 0;
  EXPECT_EQ(sim::CreateStagingFile(path, &staging), -1);
  EXPECT_EQ(errno, EMFILE);
  std::string error;
  EXPECT_FALSE(sim::WriteFileWhole(path, [](std::ostream& out) { out << "text"; }, &error));
  EXPECT_EQ(error, "cannot write " + path + ": " + std::strerror(EMFILE));

  ::close(made.back().first);
  sim::RemoveStagingFile(made.back().second);
  made.pop_back();
  EXPECT_TRUE(sim::WriteFileWhole(path, [](std::ostream& out) { out << "text"; }, &error)) << error;
  for (const auto& [fd, name] : made) {
    ::close(fd);
    sim::RemoveStagingFile(name);
  }
  EXPECT_EQ(test::FilesIn(folder), std::vector<std::string>{"out.svg"});
}

}  // namespace
