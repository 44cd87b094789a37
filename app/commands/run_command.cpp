/*
 * Runs one session script from a file or standard input against a session host whose lines go to
 * standard output. The script is read whole, parsed, then played. Afterwards any leftovers are
 * printed. When a trace is asked for, the call journal goes to standard output or is written whole
 * to a file. The exit code is 0 only when the script completed and any trace file was written.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/commands/commands.h"
#include "app/commands/host_options.h"
#include "app/session/host_session.h"
#include "sim/host.h"
#include "sim/interrupts.h"
#include "sim/script.h"
#include "sim/whole_files.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace app {

namespace {

// Filled by the command-line parser in AddRunCommand and read once by Run; an empty trace means no
// journal is kept.
struct RunOptions {
  std::string script;
  std::string trace;
  HostOptions host;
};

// The script's text; false with the reason in *why.
bool ReadText(const std::string& path, std::string* text, std::string* why) {
  // "-" takes standard input up to its end; this branch never fails, so an empty input gives an
  // empty script text.
  if (path == "-") {
    text->assign(std::istreambuf_iterator<char>(std::cin), {});
    return true;
  }
  std::error_code code;
  // The error_code overload keeps a missing or unreadable path from throwing; is_directory is then
  // false and the open below reports the failure.
  if (std::filesystem::is_directory(path, code)) {
    *why = "it is a folder";
    return false;
  }
  // Binary mode hands the parser the bytes unchanged, line ends included.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *why = std::strerror(errno);
    return false;
  }
  text->assign(std::istreambuf_iterator<char>(file), {});
  return true;
}

int Run(const RunOptions& options) {
  // Ctrl-C or SIGTERM leaves no staging file of an export behind.
  sim::EndOnInterrupt();
#if defined(_WIN32)
  // The session output is the same stream of lines on every system: ends
  // of lines stay "\n", as in the trace and export files.
  std::cout.flush();
  // The flush above writes out what was buffered before the mode changes.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::string text;
  std::string error;
  if (!ReadText(options.script, &text, &error)) {
    std::cerr << "quillane run: cannot read script " << options.script << ": " << error << "\n";
    return 1;
  }
  const auto script = sim::Script::Parse(text, &error);
  if (!script) {
    // The script is named "<stdin>" in the message when it came from standard input.
    std::cerr << "quillane run: " << (options.script == "-" ? "<stdin>" : options.script) << ": "
              << error << "\n";
    return 1;
  }

  // The session's lines are the command's output.
  const std::unique_ptr<sim::Host> opened = OpenSessionHost(options.host, {}, options.host.seed, std::cout, &error);
  if (!opened) {
    std::cerr << "quillane run: " << error << "\n";
    return 1;
  }
  sim::Host& host = *opened;
  // The journal records calls only when a trace was requested, to a file or to "-".
  host.journal().Enable(!options.trace.empty());

  // A failed script is reported but does not end the command: leftovers and the trace are still
  // written for the partial session.
  const bool completed = script->Run(host, &error);
  if (!completed) std::cerr << "quillane run: " << error << "\n";

  // Leftovers follow the session's own lines on standard output, each marked "! leftover: ".
  for (const std::string& left : host.Leftovers()) std::cout << "! leftover: " << left << "\n";
  if (options.trace == "-") {
    for (const std::string& line : host.journal().lines()) std::cout << line << "\n";
  } else if (!options.trace.empty()) {
    // Written whole, as the exports are: the trace of this session or none.
    const auto write = [&host](std::ostream& out) {
      for (const std::string& line : host.journal().lines()) out << line << "\n";
    };
    // A trace that cannot be written makes the exit code 1 even when the script completed.
    if (!sim::WriteFileWhole(options.trace, write, &error)) {
      std::cerr << "quillane run: trace: " << error << "\n";
      return 1;
    }
  }
  return completed ? 0 : 1;
}

}  // namespace

void AddRunCommand(CLI::App& parent, int& exitCode) {
  // Shared ownership keeps the options alive for the callback, which runs after this function has
  // returned.
  auto options = std::make_shared<RunOptions>();
  CLI::App* run = parent.add_subcommand("run", "Play a session script against the plug-in module");
  run->footer(
      "Script lines, one action each ('#' starts a comment, double quotes hold blanks):\n" + sim::ScriptHelp() +
      "\nExamples:\n"
      "  printf 'startup\\nsend \"AI Menu\" \"AI Go\"\\nshutdown\\n' | quillane run -\n"
      "  quillane run session.txt --trace calls.txt\n"
      "  printf 'startup\\nparam row:symbols 3\\ngo\\nundo\\nexport json d.json\\nshutdown\\n' | quillane run -");
  run->add_option("script", options->script, "Session script file, or - for standard input")
      ->required();
  run->add_option("--trace", options->trace, "Write the call journal to FILE (- for standard output)");
  AddHostOptions(*run, options->host, {.symbols = false, .fail = false, .verbose = false, .defaultSeed = 1});
  // exitCode is captured by reference, so the caller's variable must outlive the command-line
  // parse.
  run->callback([options, &exitCode] { exitCode = Run(*options); });
}

}  // namespace app
