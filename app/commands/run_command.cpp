#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/commands/commands.h"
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

struct RunOptions {
  std::string script;
  std::string module;
  std::string trace;
  int64_t seed = 1;
  size_t maxArt = sim::kDefaultArtLimit;
};

// The script's text; false with the reason in *why.
bool ReadText(const std::string& path, std::string* text, std::string* why) {
  if (path == "-") {
    text->assign(std::istreambuf_iterator<char>(std::cin), {});
    return true;
  }
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    *why = "it is a folder";
    return false;
  }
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
    std::cerr << "quillane run: " << (options.script == "-" ? "<stdin>" : options.script) << ": "
              << error << "\n";
    return 1;
  }

  sim::Host host(std::cout);
  const std::string module = options.module.empty() ? DefaultModulePath() : options.module;
  if (!host.LoadModule(module, &error)) {
    std::cerr << "quillane run: " << error << "\n";
    return 1;
  }
  host.random().Seed(static_cast<uint64_t>(options.seed));
  host.document().SetArtLimit(options.maxArt);
  host.journal().Enable(!options.trace.empty());

  const bool completed = script->Run(host, &error);
  if (!completed) std::cerr << "quillane run: " << error << "\n";

  for (const std::string& left : host.Leftovers()) std::cout << "! leftover: " << left << "\n";
  if (options.trace == "-") {
    for (const std::string& line : host.journal().lines()) std::cout << line << "\n";
  } else if (!options.trace.empty()) {
    // Written whole, as the exports are: the trace of this session or none.
    const auto write = [&host](std::ostream& out) {
      for (const std::string& line : host.journal().lines()) out << line << "\n";
    };
    if (!sim::WriteFileWhole(options.trace, write, &error)) {
      std::cerr << "quillane run: trace: " << error << "\n";
      return 1;
    }
  }
  return completed ? 0 : 1;
}

}  // namespace

void AddRunCommand(CLI::App& parent, int& exitCode) {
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
  run->add_option("--module", options->module, "Plug-in module to load (default: beside the command)");
  run->add_option("--trace", options->trace, "Write the call journal to FILE (- for standard output)");
  run->add_option("--seed", options->seed, "Seed of the host's random source")->capture_default_str();
  run->add_option("--max-art", options->maxArt,
                  "The most art the host's document holds; making more answers the host's "
                  "out-of-memory status -108")
      ->capture_default_str()
      ->check(CLI::PositiveNumber)
      ->type_name("N");
  run->callback([options, &exitCode] { exitCode = Run(*options); });
}

}  // namespace app
