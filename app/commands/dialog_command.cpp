// "quillane dialog": the plug-in's dialog in a web page, with live preview.
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "app/commands/commands.h"
#include "app/outputs/design_record.h"
#include "app/dialog/web_server.h"
#include "app/dialog/web_session.h"
#include "app/session/host_session.h"
#include "app/outputs/picture_options.h"
#include "app/symbols/svg_symbols.h"
#include "sim/interrupts.h"
#include "sim/script.h"

namespace app {
namespace {

constexpr const char* kCommand = "dialog";

struct DialogOptions {
  std::vector<std::string> symbols;
  int64_t seed = 0;
  int port = 0;
  std::string module;
  std::vector<std::string> fails;
  double disconnectSeconds = 10;
  size_t canvasThreshold = 2000;
  bool verbose = false;
  CLI::Option* seedOption = nullptr;
};

int Fail(const std::string& message) {
  std::cerr << "quillane " << kCommand << ": " << message << "\n";
  return 1;
}

int RunDialog(DialogOptions& options) {
  if (!options.symbols.empty() && !kCanReadSvg)
    return Fail("--symbols: this build of quillane cannot read SVG files (it was built without libxml2)");
  std::string error;
  std::vector<SymbolFile> symbols;
  for (const std::string& path : options.symbols) {
    auto symbol = ReadSymbolFile(path, &error);
    if (!symbol) return Fail(error);
    if (const std::string warning = RemovedWarning(*symbol); !warning.empty())
      std::cerr << "quillane " << kCommand << ": warning: " << path << ": " << warning << "\n";
    symbols.push_back(std::move(*symbol));
  }
  std::string faultLines;
  for (const std::string& fail : options.fails) faultLines += "fail " + fail + "\n";
  const auto faults = sim::Script::Parse(faultLines, &error);
  if (!faults) return Fail("--fail: " + error);

  uint64_t seed = static_cast<uint64_t>(options.seed);
  if (options.seedOption->count() == 0) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seed = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) % 1000000000u;
  }

  NullStream quiet;
  std::ostream& log = options.verbose ? std::cerr : static_cast<std::ostream&>(quiet);
  std::unique_ptr<sim::Host> host = OpenHost(options.module, log, &error);
  if (!host) return Fail(error);
  if (!symbols.empty()) LoadSymbols(host->document(), symbols);
  if (!faults->Run(*host, &error)) return Fail("--fail: " + error);

  dialog::SessionOptions settings;
  settings.disconnectTimeout = std::chrono::milliseconds(static_cast<int64_t>(options.disconnectSeconds * 1000));
  settings.canvasThreshold = options.canvasThreshold;
  settings.seed = seed;
  if (kCanReadSvg) settings.readSymbol = ParseSymbol;
  if (kCanDrawPictures) settings.drawPng = DrawDocumentPng;
  settings.designOf = [](sim::Host& session, uint64_t seedNow) { return DesignOf(session, seedNow, -1, nullptr); };
  dialog::WebSession session(*host, std::move(settings));
  const std::string token = dialog::MakeToken();
  dialog::WebServer server(session, token);
  const int port = server.Bind(options.port, &error);
  if (port < 0) return Fail(error);

  // Ctrl-C or SIGTERM ends the session as the page's Quit does (a second
  // one ends the process at once).
  std::atomic<int> interrupted{0};
  sim::EndOnInterrupt(&interrupted);
  std::thread serving([&server] { server.Listen(); });
  std::thread watching([&session, &interrupted] {
    while (!session.quitting()) {
      if (interrupted.load() != 0) session.Quit();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::cout << "quillane " << kCommand << ": http://127.0.0.1:" << port << "/?token=" << token << " (seed " << seed
            << "; Ctrl-C ends)" << std::endl;

  session.Run();  // the plug-in runs on this thread only
  // Let the page see that the session has ended before the server goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Stop();
  serving.join();
  watching.join();
  sim::EndOnInterrupt();  // from now on a signal ends the process at once
  WarnAboutLeftovers(*host, kCommand);
  std::cerr << "quillane " << kCommand << ": session ended\n";
  const int signal = interrupted.load();
  return signal != 0 ? sim::InterruptedExitCode(signal) : 0;
}

}  // namespace

void AddDialogCommand(CLI::App& parent, int& exitCode) {
  auto options = std::make_shared<DialogOptions>();
  CLI::App* dialog = parent.add_subcommand(
      "dialog", "Work the plug-in's own dialog in a web page, with live preview (a server on 127.0.0.1)");
  dialog->footer(
      "Starts the stand-in host with its document, sends start-up and serves a page on 127.0.0.1\n"
      "only; prints its URL, which carries a secret token made for this run. The page has the\n"
      "host's menus: the filter \"Quillane...\" with its dialog and live preview, Apply again,\n"
      "Undo, Redo, Clear, About, exports (SVG, PNG, JSON, the bytes quillane render writes),\n"
      "symbols, seed (each result is made right after the seed the page shows).\n"
      "Serves until the page's Quit (then shuts the plug-in down and exits 0) or Ctrl-C or SIGTERM\n"
      "(the same, then exits 130 or 143).\n\n"
      "Examples:\n"
      "  quillane dialog --seed 1\n"
      "  quillane dialog --symbols leaf.svg drop.svg --port 8080");
  dialog->add_option("--symbols", options->symbols,
                     "SVG files, one symbol each, in this order, the first selected (default: the built-in six)")
      ->type_name("FILE.svg ...")
      ->expected(1, -1);
  options->seedOption = dialog->add_option(
      "--seed", options->seed, "Seed of the host's random source (default: from the clock; always printed)")
      ->check(CLI::Range(int64_t{0}, int64_t{999999999999999999}))
      ->type_name("N");
  dialog->add_option("--port", options->port, "Port on 127.0.0.1 (default: a free one)")
      ->check(CLI::Range(0, 65535))
      ->type_name("P");
  dialog->add_option("--module", options->module, "Plug-in module to load (default: beside the command)")
      ->type_name("PATH");
  dialog->add_option("--fail", options->fails,
                     "Make a host operation fail, as a session script's fail line: "
                     "\"OPERATION [after N] [times M] [status CODE]\" (repeatable)")
      ->type_name("RULE");
  dialog->add_option("--disconnect-timeout", options->disconnectSeconds,
                     "Seconds after which a page that went away loses the session and its open dialog is "
                     "cancelled (default 10)")
      ->check(CLI::Range(0.1, 3600.0))
      ->type_name("S");
  dialog->add_option("--canvas-threshold", options->canvasThreshold,
                     "Documents with more art than this are drawn on a canvas from a compact list (default 2000)")
      ->type_name("N");
  dialog->add_flag("-v,--verbose", options->verbose, "Print the session's messages and dialog steps on standard error");
  dialog->callback([options, &exitCode] { exitCode = RunDialog(*options); });
}

}  // namespace app
