// Ctrl-C (SIGINT) and SIGTERM, sent to the quillane command while it writes
// its files: the staging files are removed, no output is touched, and the
// command ends with 128 + the signal (130, 143). The dialog's server stops
// in order first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/command_line.h"

namespace {

// A command started with its standard input from a file (or /dev/null),
// its standard output read through a pipe, its standard error in a file.
class Started {
 public:
  Started(const std::vector<std::string>& arguments, const std::string& input, const std::string& errPath) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out[1], 1);
      ::dup2(err, 2);
      ::close(out[0]);
      std::vector<std::string> all = {QUILLANE_COMMAND_PATH};
      all.insert(all.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& each : all) argv.push_back(each.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~Started() {
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Its first line of standard output ("" when it ends first).
  std::string FirstLine() {
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos) {
      pollfd readable{out_, POLLIN, 0};
      if (::poll(&readable, 1, 120000) != 1 || ::read(out_, &c, 1) != 1) break;
      line += c;
    }
    return line;
  }
  // Whether it is still running.
  bool Running() {
    if (ended_) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == 0) return true;
    ended_ = true;
    return false;
  }
  void Send(int signal) const { ::kill(pid_, signal); }
  // Its exit status once it ends; -1 when a signal ended it.
  int Wait() {
    if (!ended_) {
      ::waitpid(pid_, &status_, 0);
      ended_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  bool started() const { return pid_ > 0 && out_ >= 0; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// Whether a staging file with bytes in it is there: the command is writing
// (the empty one it makes to check its folders goes at once).
bool Writing(const std::string& folder) {
  std::error_code code;
  for (const std::string& name : test::FilesIn(folder))
    if (name.find(".partial-") != std::string::npos && std::filesystem::file_size(folder + "/" + name, code) > 0 &&
        !code)
      return true;
  return false;
}

enum class Command { kRender, kRun };

struct InterruptCase {
  const char* name;
  Command command;
  int signal;
  int exitCode;
};

const InterruptCase kCases[] = {
    {"RenderCtrlC", Command::kRender, SIGINT, 130},
    {"RenderTerminated", Command::kRender, SIGTERM, 143},
    {"RunExportCtrlC", Command::kRun, SIGINT, 130},
    {"RunExportTerminated", Command::kRun, SIGTERM, 143},
};

class Interrupted : public ::testing::TestWithParam<InterruptCase> {};

// A million instances (200 by 200 in 25 layers) take their time to be written: the signal comes
// while the staging files are there, and takes them away.
TEST_P(Interrupted, WhileWritingLeavesNothing) {
  const InterruptCase& c = GetParam();
  const std::string folder = test::TestFolder();
  test::WriteFile(folder + "/drawing.svg", "old");
  std::vector<std::string> arguments;
  std::string input;
  if (c.command == Command::kRender) {
    arguments = {"render", "--seed", "1", "--set", "symbols=200", "--set", "row:symbols=200", "--set", "layers=24",
                 "-o", folder + "/drawing.svg", "--json", folder + "/drawing.json", "--png", folder + "/drawing.png"};
  } else {
    input = folder + "/session.txt";
    test::WriteFile(input, "startup\nparam symbols 200\nparam row:symbols 200\nparam layers 24\ngo\nexport svg " + folder +
                               "/drawing.svg\nexport json " + folder + "/drawing.json\nshutdown\n");
    arguments = {"run", "-"};
  }
  const std::string errPath = folder + "/../" + c.name + "-stderr.txt";
  const std::vector<std::string> before = test::FilesIn(folder);
  Started command(arguments, input, errPath);
  ASSERT_TRUE(command.started());

  // Waits for the first staging file: the command is then writing.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!Writing(folder) && command.Running() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(Writing(folder)) << "the command wrote nothing, or wrote too fast to be caught: "
                                      << test::ReadFile(errPath);
  command.Send(c.signal);

  EXPECT_EQ(command.Wait(), c.exitCode) << test::ReadFile(errPath);
  EXPECT_EQ(test::FilesIn(folder), before) << "a staging file or an output is left";
  EXPECT_EQ(test::ReadFile(folder + "/drawing.svg"), "old");
  std::filesystem::remove(errPath);
}

INSTANTIATE_TEST_SUITE_P(Table, Interrupted, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InterruptCase>& tested) { return tested.param.name; });

// The dialog's session ends as the page's Quit ends it: the plug-in is
// shut down, the server stops, and the status tells which signal came.
TEST(InterruptedDialog, EndsItsSession) {
  for (const auto& [signal, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    const std::string folder = test::TestFolder();
    const std::string errPath = folder + "/stderr.txt";
    Started dialog({"dialog", "--seed", "1", "--port", "0"}, "", errPath);
    ASSERT_TRUE(dialog.started());
    const std::string line = dialog.FirstLine();
    ASSERT_NE(line.find("http://127.0.0.1:"), std::string::npos) << line << test::ReadFile(errPath);
    dialog.Send(signal);
    EXPECT_EQ(dialog.Wait(), exitCode) << signal;
    EXPECT_EQ(test::ReadFile(errPath), "quillane dialog: session ended\n") << signal;
  }
}

}  // namespace
