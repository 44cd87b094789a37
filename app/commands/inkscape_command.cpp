// "quillane inkscape": the program behind Inkscape's effect "Quillane..."
// (Extensions > Generate), and the installation of its files.
#include <csignal>
#include <cstring>
#include <iostream>

#include <unistd.h>

#include "app/commands/commands.h"
#include "app/inkscape/effect_run.h"
#include "app/inkscape/extension_files.h"

namespace app {

namespace {

// Printed whole by --help or -h, which win over every other argument and exit with 0.
constexpr const char* kHelp =
    "Usage: quillane inkscape [--id=ID ...] [--NAME=VALUE ...] DOCUMENT.svg\n"
    "       quillane inkscape --install\n"
    "\n"
    "Inkscape's effect \"Quillane...\" (Extensions > Generate). Inkscape runs it with one --id\n"
    "per selected object, every value of the effect's window as --NAME=VALUE, and a copy of the\n"
    "document last. The document's <symbol>s become the host's symbols in document order; the\n"
    "symbol of the first selected <use> (else the first) is selected in the palette; the\n"
    "plug-in runs as in quillane render, and the whole document goes to standard output with\n"
    "one layer per layer pass on top (\"Quillane 1\", ...), each instance a <use> of the\n"
    "document's own symbol, and the design (seed and every value) recorded on the first new\n"
    "layer, so that quillane render --from the saved document makes the same arrangement.\n"
    "Positions are the host's: points from the page's bottom-left corner, y up.\n"
    "\n"
    "Values: the names of quillane render --set with . and : written as _ (symbols, gap_x,\n"
    "layer_gap_x, row_symbols, random-symbols, ...), fill (an id or text of the fill mode),\n"
    "preset (an id or text; none: the values), seed (default 1).\n"
    "Standard error is written only when the run fails, with one sentence (Inkscape shows it).\n"
    "\n"
    "Options:\n"
    "  --install              copy the effect (quillane.inx and the program it names) into\n"
    "                         your Inkscape extensions folder and say where\n"
    "  --write-extension=DIR  write the effect's two files into DIR, the program running\n"
    "                         --launch=COMMAND (default: this quillane)\n"
    "  --time-limit=SECONDS   end a run that takes longer with a message (default 120)\n"
    "  --module=PATH          the plug-in module (default: beside the command)\n"
    "  --fail=RULE            make a host operation fail, as quillane render --fail\n"
    "  --max-art=N            the most art the host's document holds\n"
    "\n"
    "Exit status: 0 written; 1 a document or value that cannot be used; 2 the plug-in\n"
    "reported a failure; 3 the run took longer than the time limit.\n";

constexpr char kTimeMessage[] =
    "Quillane did not finish in time: lower the number of symbols, rows or layers and run it again.\n";

// Runs on SIGALRM once the time limit passes.
void OnTimeLimit(int) {
  // Only what a signal handler may call: write and _exit.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kTimeMessage, sizeof kTimeMessage - 1);
  // _exit skips stream flushing and exit handlers, so a partly written document is left as is; 3
  // is the exit code the help gives for the time limit.
  _exit(3);
}

std::string SelfPath() {
  char path[4096] = "";
  // readlink adds no terminating zero, so the returned length builds the string, and one byte of
  // the buffer is held back. On failure it returns -1, which length > 0 turns into the bare
  // command name.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : "quillane";
}

}  // namespace

int InkscapeMain(const std::vector<std::string>& arguments) {
  std::vector<std::string> rest;
  // launch defaults to this executable's own path, so the written extension files point back to it
  // unless --launch is given.
  std::string writeFolder, launch = SelfPath();
  bool install = false;
  unsigned timeLimit = 120;
  // Recognised options are taken out here, and every other argument is kept in order for
  // ParseEffectArguments.
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      std::cout << kHelp;
      return 0;
    }
    if (argument == "--install") {
      install = true;
    } else if (argument.rfind("--write-extension=", 0) == 0) {
      writeFolder = argument.substr(std::strlen("--write-extension="));
    } else if (argument.rfind("--launch=", 0) == 0) {
      launch = argument.substr(std::strlen("--launch="));
    } else if (argument.rfind("--time-limit=", 0) == 0) {
      const std::string value = argument.substr(std::strlen("--time-limit="));
      // At most six digits keeps stoul from overflowing and caps the limit at 999999 seconds. 0 is
      // refused because alarm(0) would set no alarm at all.
      if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos ||
          std::stoul(value) == 0) {
        std::cerr << "The time limit is a whole number of seconds above 0, not \"" << value << "\".\n";
        return 1;
      }
      timeLimit = static_cast<unsigned>(std::stoul(value));
    } else {
      rest.push_back(argument);
    }
  }
  std::string error;
  // Installing or writing the files returns right after, so any effect arguments in the same call
  // are ignored.
  if (install || !writeFolder.empty()) {
    // --install takes precedence over --write-extension when both are given; an empty folder from
    // UserExtensionsFolder is reported as a missing home folder.
    const std::string folder = install ? inkscape::UserExtensionsFolder() : writeFolder;
    if (folder.empty()) {
      std::cerr << "quillane inkscape: no home folder is set: give --write-extension=DIR instead\n";
      return 1;
    }
    if (!inkscape::WriteExtensionFiles(folder, launch, &error)) {
      std::cerr << "quillane inkscape: " << error << "\n";
      return 1;
    }
    if (install)
      std::cout << "Installed the Inkscape effect into " << folder << " (" << inkscape::kInxFileName << ", "
                << inkscape::kLauncherFileName << "): restart Inkscape and find it in Extensions > Generate > "
                << "Quillane...\n";
    return 0;
  }

  const auto parsed = inkscape::ParseEffectArguments(rest, &error);
  if (!parsed) {
    std::cerr << error << "\n";
    return 1;
  }
  // The handler and the alarm are set only after the arguments parsed, so a usage error never
  // involves the timer.
  struct sigaction action {};
  action.sa_handler = OnTimeLimit;
  sigaction(SIGALRM, &action, nullptr);
  alarm(timeLimit);
  // With stdio sync off, cout buffers its own output for the document written below.
  std::ios::sync_with_stdio(false);
  const int status = inkscape::RunEffect(*parsed, std::cout, &error);
  // The flush happens while the alarm is still armed, so a timeout during it still ends the run
  // with status 3; the alarm is cleared only once the whole document is out.
  std::cout.flush();
  alarm(0);
  // Standard error is written only on a non-zero status, matching the help's promise of a single
  // sentence there on failure.
  if (status != 0) std::cerr << error << "\n";
  return status;
}

void AddInkscapeCommand(CLI::App& parent) {
  // The arguments are Inkscape's (--id=..., --NAME=VALUE, the document):
  // main hands them to InkscapeMain before the parser sees them. This entry
  // is for the command's help.
  parent.add_subcommand("inkscape",
                        "The program behind Inkscape's effect \"Quillane...\"; --install puts the effect into "
                        "Inkscape (quillane inkscape --help)");
}

}  // namespace app
