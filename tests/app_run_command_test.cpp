// The quillane command, run as a user runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/command_line.h"

namespace {

using test::ReadFile;

// Exit status plus both streams of one command run; output holds all of standard output followed
// by all of standard error, so the two are not interleaved and a search must not expect a line
// from one stream to sit between lines of the other.
struct Result {
  int exitCode;
  std::string output;  // standard output and standard error together
};

// Runs "quillane ARGUMENTS SCRIPT-FILE" with the script written into the
// test's own folder.
Result RunCommand(const std::string& arguments, const std::string& script) {
  // Every call writes the same file name in the test's folder, so a later call in the same test
  // overwrites the script of an earlier one.
  const std::string path = test::TestFolder() + "/session.txt";
  test::WriteFile(path, script);
  const test::CommandResult result = test::RunQuillane(arguments + " " + test::ShellQuoted(path));
  // Standard output comes first, then standard error, as one string.
  return {result.exitCode, result.out + result.err};
}

// The trace journal goes to a fixed name in the shared temporary folder and is read back after the
// run, so the command must have finished writing it before it exits.
TEST(RunCommand, MenuGoIsRefusedAndEveryOtherMessageAnswersZero) {
  const std::string trace = ::testing::TempDir() + "/quillane_trace.txt";
  const Result result = RunCommand("run --trace " + trace,
                                   "startup\nsend \"AI Menu\" \"AI Go\"\nsend \"Nobody\" \"Nothing\"\nshutdown\n");
  EXPECT_EQ(result.exitCode, 0);
  // The position of the menu message is the starting point of the next two searches, so the error
  // dialog and the "!sel" reply only count when they come after it.
  const size_t menu = result.output.find("> \"AI Menu\" \"AI Go\"\n");
  ASSERT_NE(menu, std::string::npos) << result.output;
  EXPECT_NE(result.output.find("! dialog \"Error Dialog\": \"The selection is not valid for this filter.\" \"!sel\"\n", menu),
            std::string::npos) << result.output;
  EXPECT_NE(result.output.find("< \"!sel\"\n", menu), std::string::npos) << result.output;
  // The reply "< 0" must follow the send line directly, with nothing printed between them.
  EXPECT_NE(result.output.find("> \"Nobody\" \"Nothing\"\n< 0\n"), std::string::npos);
  EXPECT_NE(result.output.find("> \"SP Interface\" \"Shutdown\"\n< 0\n"), std::string::npos);
  // The word must appear nowhere in either stream, whatever the session prints.
  EXPECT_EQ(result.output.find("leftover"), std::string::npos) << result.output;

  // The journal holds 22 acquisitions and 22 releases for the "Nobody" message.
  std::ifstream journal(trace);
  // inside turns on at the "Nobody" send line and the loop stops at the first reply line after it,
  // so only suite calls made while that one message ran are counted; rfind with position 0 is a
  // prefix test.
  std::string line;
  bool inside = false;
  int acquired = 0, released = 0;
  while (std::getline(journal, line)) {
    if (line == "> \"Nobody\" \"Nothing\"") inside = true;
    else if (inside && line.rfind("< ", 0) == 0) break;
    else if (inside && line.rfind("AcquireSuite ", 0) == 0) ++acquired;
    else if (inside && line.rfind("ReleaseSuite ", 0) == 0) ++released;
  }
  // Equal counts mean each suite acquired for the message was released before its reply.
  EXPECT_EQ(acquired, 22);
  EXPECT_EQ(released, 22);
}

TEST(RunCommand, ReadsTheScriptFromStandardInput) {
  const std::string path = test::TestFolder() + "/session.txt";
  test::WriteFile(path, "startup\nshutdown\n");
  // RunQuillane gives the command no standard input; a pipe does.
  const std::string command = "cat " + test::ShellQuoted(path) + " | " + QUILLANE_COMMAND_PATH + " run -";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // pclose returns the shell's wait status, which is 0 only for a normal exit with code 0.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_NE(output.find("> \"SP Interface\" \"Shutdown\"\n< 0\n"), std::string::npos) << output;
}

TEST(RunCommand, BadScriptLineRunsNothingAndExitsNonZero) {
  const Result result = RunCommand("run", "startup\nsend \"AI Menu\"\nshutdown\n");
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.output.find("line 2"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("> "), std::string::npos) << result.output;
}

TEST(RunCommand, MissingModuleIsAnError) {
  // The exit code must be exactly 1, and the message must name the module path as given.
  const Result result = RunCommand("run --module /nonexistent/Quillane.so", "startup\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("/nonexistent/Quillane.so"), std::string::npos) << result.output;
}

// With ten symbols, instance k sits at x = 100 + 20k, so the last (k = 9) is at 280, all at y =
// 100, each with the identity matrix.
TEST(RunCommand, DefaultGoMakesOneRowOfTenInstances) {
  const std::string json = ::testing::TempDir() + "/quillane_default.json";
  const Result result =
      RunCommand("run", "startup\nparam symbols 10\ngo\nexport json " + json + "\nshutdown\n");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto document = nlohmann::json::parse(ReadFile(json));
  const auto& art = document["layers"][0]["art"];
  ASSERT_EQ(art.size(), 10u);
  const size_t symbols = document["symbols"].size();
  for (size_t k = 0; k < art.size(); ++k) {
    EXPECT_EQ(art[k]["kind"], "instance");
    EXPECT_EQ(art[k]["center"][0].get<double>(), 100.0 + 20.0 * k);
    EXPECT_EQ(art[k]["center"][1].get<double>(), 100.0);
    EXPECT_EQ(art[k]["matrix"][0].get<double>(), 1.0);
    EXPECT_EQ(art[k]["matrix"][1].get<double>(), 0.0);
    EXPECT_EQ(art[k]["matrix"][2].get<double>(), 0.0);
    EXPECT_EQ(art[k]["matrix"][3].get<double>(), 1.0);
    // Symbols are used in turn: with 4 symbols in the document, instance 5 would use symbol 5 % 4
    // = 1.
    EXPECT_EQ(art[k]["symbol"].get<size_t>(), k % symbols);
  }
}

// With five symbols the centres are 40 apart, twice the 20-unit step of the default fill, so three
// instances remain: 100, 140 and 180.
TEST(RunCommand, AlternateFillLeavesEveryOtherSlot) {
  const std::string json = ::testing::TempDir() + "/quillane_alternate.json";
  const Result result = RunCommand(
      "run", "startup\nparam fillMode 4\nparam symbols 5\ngo\nexport json " + json + "\nshutdown\n");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto art = nlohmann::json::parse(ReadFile(json))["layers"][0]["art"];
  std::vector<double> xs;
  for (const auto& a : art) xs.push_back(a["center"][0].get<double>());
  EXPECT_EQ(xs, (std::vector<double>{100, 140, 180}));
}

// Runs a and b differ only in output file; c changes only the seed. A jitter angle of 90 makes the
// seed show in the art, and the files are compared byte for byte.
TEST(RunCommand, SameSeedGivesTheSameDocument) {
  const std::string a = ::testing::TempDir() + "/quillane_seed_a.json";
  const std::string b = ::testing::TempDir() + "/quillane_seed_b.json";
  const std::string c = ::testing::TempDir() + "/quillane_seed_c.json";
  const std::string script = "startup\nparam jitterAngle 90\nparam fillMode 1\nparam layers 2\ngo\n";
  ASSERT_EQ(RunCommand("run --seed 7", script + "export json " + a + "\n").exitCode, 0);
  ASSERT_EQ(RunCommand("run --seed 7", script + "export json " + b + "\n").exitCode, 0);
  ASSERT_EQ(RunCommand("run --seed 8", script + "export json " + c + "\n").exitCode, 0);
  EXPECT_EQ(ReadFile(a), ReadFile(b));
  EXPECT_NE(ReadFile(a), ReadFile(c));
}

TEST(RunCommand, UnwritableExportStopsWithAnError) {
  const Result result = RunCommand("run", "export svg /nonexistent-folder/x.svg\nstartup\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("line 1"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("> "), std::string::npos) << result.output;
}

// Help goes to standard output; standard error is shown only if the exit code is not 0.
TEST(RunCommand, HelpListsEveryScriptLineWithItsMeaning) {
  const test::CommandResult help = test::RunQuillane("run --help");
  ASSERT_EQ(help.exitCode, 0) << help.err;
  for (const char* text : {"  startup\n", "  undo\n", "the host's Edit > Undo", "  param NAME VALUE\n",
                           "  param NAME@PAGE VALUE\n", "quillane render --set takes", "  user click ITEM\n",
                           "  fail acquire \"SUITE NAME\"", "  during OPERATION send \"CALLER\" \"SELECTOR\"\n"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
}

// The commands that open the host take their host options from one
// registration: the seed is checked the same way everywhere, before any
// session starts (dialog would otherwise serve a page, render write files).
struct SeedCase {
  // Subcommand name passed first on the command line.
  const char* command;
  // Seed text exactly as a user types it; it must come back unchanged in the error.
  const char* seed;
};

class SeedOptionTest : public ::testing::TestWithParam<SeedCase> {};

// Each case gets its own empty folder; render is given an output file and run a script path that
// does not exist, so the seed is the only thing refused, and a read error for none.txt would not
// match the expected message.
TEST_P(SeedOptionTest, RefusedBeforeAnySessionWithOneMessage) {
  const SeedCase& c = GetParam();
  const std::string folder = test::TestFolder();
  // The "=" form with a quoted value keeps "-1" from being taken as an option.
  std::string arguments = std::string(c.command) + " --seed=" + test::ShellQuoted(c.seed);
  if (std::string(c.command) == "render") arguments += " -o " + folder + "/a.svg";
  if (std::string(c.command) == "run") arguments += " " + folder + "/none.txt";
  const test::CommandResult result = test::RunQuillane(arguments);
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_NE(result.err.find("the seed is a whole number from 0 to 9223372036854775807, not '" + std::string(c.seed) +
                            "'"),
            std::string::npos)
      << result.err;
  // An empty folder shows no session wrote any file before the refusal.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The cases cover a negative number, one past the largest signed 64-bit value, the largest
// unsigned 64-bit value, a fraction, an explicit plus sign, trailing letters and a hex prefix; the
// dialog cases exist only when that command is built for tests.
INSTANTIATE_TEST_SUITE_P(
    Commands, SeedOptionTest,
    ::testing::Values(SeedCase{"run", "-1"}, SeedCase{"render", "-1"}, SeedCase{"run", "9223372036854775808"},
                      SeedCase{"render", "18446744073709551615"}, SeedCase{"render", "1.5"}, SeedCase{"run", "+3"},
                      SeedCase{"render", "7x"}, SeedCase{"run", "0x10"}
#if QUILLANE_TEST_DIALOG
                      ,
                      SeedCase{"dialog", "-1"}, SeedCase{"dialog", "9223372036854775808"}
#endif
                      ));

// The largest signed 64-bit value is accepted; the first a.json is read before the second run
// overwrites it, then the two are compared.
TEST(SeedOption, TheLargestSeedIsTakenAndGivesTheSameSessionEachTime) {
  const std::string folder = test::TestFolder();
  const std::string script = "startup\nparam symbols 4\ngo\nexport json " + folder + "/a.json\nshutdown\n";
  ASSERT_EQ(RunCommand("run --seed 9223372036854775807", script).exitCode, 0);
  const std::string first = ReadFile(folder + "/a.json");
  ASSERT_EQ(RunCommand("run --seed 9223372036854775807", script).exitCode, 0);
  EXPECT_EQ(ReadFile(folder + "/a.json"), first);

  const test::CommandResult render = test::RunQuillane("render --seed 9223372036854775807 --set symbols=4 -o " +
                                                       folder + "/r.svg --json " + folder + "/r.json");
  EXPECT_EQ(render.exitCode, 0) << render.err;
  // render reports its seed on standard error; the JSON field is an unquoted number followed by a
  // comma, so the full value must survive without rounding.
  EXPECT_NE(render.err.find("seed 9223372036854775807 ->"), std::string::npos) << render.err;
  EXPECT_NE(ReadFile(folder + "/r.json").find("\"seed\":9223372036854775807,"), std::string::npos);
}

}  // namespace

namespace {

// A file the command cannot read or write is named, with the reason; no
// staging file is left beside it, and an existing file is left as it was.
struct FileErrorCase {
  // Used as the test's name by the naming lambda below, so it must be unique and hold only letters
  // and digits.
  const char* name;
  std::string arguments;  // FOLDER: the test's folder
  std::string script;
  // Exact text expected on standard error, without the final newline.
  std::string said;
};

const FileErrorCase kFileErrors[] = {
    {"ScriptMissing", "run FOLDER/missing.txt", "",
     "quillane run: cannot read script FOLDER/missing.txt: No such file or directory"},
    {"ScriptIsAFolder", "run FOLDER", "", "quillane run: cannot read script FOLDER: it is a folder"},
    {"ExportIntoNoFolder", "run FOLDER/session.txt", "startup\nexport svg FOLDER/none/x.svg\n",
     "quillane run: line 2: cannot write FOLDER/none/x.svg: No such file or directory"},
    {"ExportOntoAFolder", "run FOLDER/session.txt", "startup\nexport json FOLDER/sub\n",
     "quillane run: line 2: cannot write FOLDER/sub: it is a folder"},
    {"TraceIntoNoFolder", "run FOLDER/session.txt --trace FOLDER/none/trace.txt", "startup\n",
     "quillane run: trace: cannot write FOLDER/none/trace.txt: No such file or directory"},
    {"TraceOntoAFolder", "run FOLDER/session.txt --trace FOLDER/sub", "startup\n",
     "quillane run: trace: cannot write FOLDER/sub: it is a folder"},
};

std::string InFolder(std::string text, const std::string& folder) {
  // Replaces each "FOLDER" (6 characters) with the real path, searching again from the start after
  // every replacement.
  for (size_t at; (at = text.find("FOLDER")) != std::string::npos;) text.replace(at, 6, folder);
  return text;
}

class RunFileError : public ::testing::TestWithParam<FileErrorCase> {};

TEST_P(RunFileError, NamesTheFileAndWhy) {
  const FileErrorCase& c = GetParam();
  const std::string folder = test::TestFolder();
  // "sub" is the folder that the "is a folder" cases point at; it must still be empty afterwards.
  std::filesystem::create_directories(folder + "/sub");
  test::WriteFile(folder + "/session.txt", InFolder(c.script, folder));
  // The list taken before the run must equal the list after, so no staging file may remain and no
  // new file may appear.
  const std::vector<std::string> before = test::FilesIn(folder);
  const test::CommandResult result = test::RunQuillane(InFolder(c.arguments, folder));
  EXPECT_EQ(result.exitCode, 1);
  // Standard error must hold this one line and nothing else.
  EXPECT_EQ(result.err, InFolder(c.said, folder) + "\n");
  EXPECT_EQ(test::FilesIn(folder), before);
  EXPECT_TRUE(std::filesystem::is_empty(folder + "/sub"));
}

INSTANTIATE_TEST_SUITE_P(Table, RunFileError, ::testing::ValuesIn(kFileErrors),
                         [](const ::testing::TestParamInfo<FileErrorCase>& tested) { return tested.param.name; });

// Memory running out while the plug-in makes art is answered as the host
// answers it, -108: the plug-in reports it in its error dialog, and the
// session goes on to shut-down. The command's address space is capped at
// 768 MiB, below the 1 GiB the document's own cap on art would take.
TEST(RunCommand, MemoryRunningOutIsAnsweredNotAnAbort) {
#if defined(QUILLANE_SANITIZED)
  GTEST_SKIP() << "the sanitizers need more address space than the cap leaves";
#endif
  const std::string path = test::TestFolder() + "/session.txt";
  // Two billion symbols ask for more memory than the cap allows.
  test::WriteFile(path, "startup\nparam symbols 2000000000\ngo\nshutdown\n");
  // ulimit in the same shell limits only the command it starts; 2>&1 sends standard error into the
  // pipe, so both streams arrive in the order they were written.
  const std::string command = std::string("ulimit -v 786432 && ") + QUILLANE_COMMAND_PATH + " run - < " +
                              test::ShellQuoted(path) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  // A run ended by a signal, such as an abort, has no exit code to check.
  ASSERT_TRUE(WIFEXITED(status)) << "the command was ended by a signal\n" << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  // The go line is sent as the filter message, and the dialog's open notice and its text must
  // follow it in this order.
  EXPECT_NE(output.find("> \"AI Filter\" \"AI Go\"\n! dialog \"Error Dialog\" opened\n"
                        "! dialog \"Error Dialog\": \"The filter cannot complete because there isn't enough "
                        "memory (RAM) available.\" \"-108\"\n"),
            std::string::npos)
      << output;
  // The -108 reply must be followed directly by shut-down, which is answered 0.
  EXPECT_NE(output.find("< -108\n> \"SP Interface\" \"Shutdown\"\n< 0\n"), std::string::npos) << output;
}

}  // namespace
