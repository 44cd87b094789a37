// "quillane dialog": the plug-in's dialog in a web page, with live preview.
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "app/commands/commands.h"
#include "app/commands/host_options.h"
#include "app/dialog/web_server.h"
#include "app/dialog/symbol_upload.h"
#include "app/dialog/web_session.h"
#include "app/session/host_session.h"
#include "app/symbols/svg_symbols.h"
#include "sim/interrupts.h"

namespace app {
namespace {

// Names this subcommand in every message it prints.
constexpr const char* kCommand = "dialog";

struct DialogOptions {
  // port 0 lets Bind choose a free port; a page that has been gone for 10 seconds loses the
  // session; documents with more than 2000 pieces of art go to the canvas.
  HostOptions host;
  int port = 0;
  double disconnectSeconds = 10;
  size_t canvasThreshold = 2000;
};

// Every failure of this command exits with 1.
int Fail(const std::string& message) {
  std::cerr << "quillane " << kCommand << ": " << message << "\n";
  return 1;
}

int RunDialog(DialogOptions& options) {
  std::string error;
  HostInputs inputs;
  if (!ReadHostInputs(options.host, kCommand, &inputs, &error)) return Fail(error);
  const uint64_t seed = SeedOrClock(options.host);
  NullStream quiet;
  // With --verbose the host's log goes to stderr; otherwise it is passed the discarding stream.
  std::ostream& log = options.host.verbose ? std::cerr : static_cast<std::ostream&>(quiet);
  std::unique_ptr<sim::Host> host = OpenSessionHost(options.host, inputs, seed, log, &error);
  if (!host) return Fail(error);

  dialog::SessionOptions settings;
  // Seconds are truncated to whole milliseconds, so 0.1 becomes 100 ms. The option's 0.1 to 3600
  // check keeps the timeout at 100 ms or more.
  settings.disconnectTimeout = std::chrono::milliseconds(static_cast<int64_t>(options.disconnectSeconds * 1000));
  settings.canvasThreshold = options.canvasThreshold;
  settings.seed = seed;
  settings.symbolSize = options.host.symbolSize;
  // A reader for uploaded symbols is installed only in builds that can read SVG. The lambda
  // captures the symbol size by value, so it keeps working after options goes.
  if (kCanReadSvg)
    settings.readSymbol = [size = options.host.symbolSize](const std::string& name, const std::string& text,
                                                           std::string* why) {
      return dialog::ReadUpload(name, text, size, why);
    };
  dialog::WebSession session(*host, std::move(settings));
  const std::string token = dialog::MakeToken();
  dialog::WebServer server(session, token);
  // Bind reports failure with a negative port and fills error. On success it returns the actual
  // port, which is needed when 0 was asked for.
  const int port = server.Bind(options.port, &error);
  if (port < 0) return Fail(error);

  // Ctrl-C or SIGTERM ends the session as the page's Quit does (a second
  // one ends the process at once).
  std::atomic<int> interrupted{0};
  // The signal handler only stores into interrupted. The watching thread polls it every 50 ms and
  // calls Quit, so the session ends through the same path as the page's Quit, while the plug-in
  // stays on the thread that runs Run.
  sim::EndOnInterrupt(&interrupted);
  std::thread serving([&server] { server.Listen(); });
  std::thread watching([&session, &interrupted] {
    while (!session.quitting()) {
      if (interrupted.load() != 0) session.Quit();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  // endl flushes stdout, so the URL with its token shows at once even when stdout is piped.
  std::cout << "quillane " << kCommand << ": http://127.0.0.1:" << port << "/?token=" << token << " (seed " << seed
            << "; Ctrl-C ends)" << std::endl;

  // Blocks until the session quits, whether from the page or from the watcher.
  session.Run();  // the plug-in runs on this thread only
  // Let the page see that the session has ended before the server goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Stop must come before joining serving, since Listen returns only after Stop. The watcher
  // leaves its loop once quitting() is true.
  server.Stop();
  serving.join();
  watching.join();
  // Called with no argument after both threads have been joined, so a later signal ends the
  // process at once instead of being stored.
  sim::EndOnInterrupt();  // from now on a signal ends the process at once
  WarnAboutLeftovers(*host, kCommand);
  std::cerr << "quillane " << kCommand << ": session ended\n";
  const int signal = interrupted.load();
  // A session ended by a signal exits with the code InterruptedExitCode gives for that signal (130
  // or 143 per the help); a Quit from the page exits 0.
  return signal != 0 ? sim::InterruptedExitCode(signal) : 0;
}

}  // namespace

void AddDialogCommand(CLI::App& parent, int& exitCode) {
  // Shared with the callback, so the parsed options outlive this function. exitCode is captured by
  // reference and is set when the subcommand runs.
  auto options = std::make_shared<DialogOptions>();
  CLI::App* dialog = parent.add_subcommand(
      "dialog", "Work the plug-in's own dialog in a web page, with live preview (a server on 127.0.0.1)");
  dialog->footer(
      "Starts the stand-in host with its document, sends start-up and serves a page on 127.0.0.1\n"
      "only; prints its URL, which carries a secret token made for this run. The page has the\n"
      "host's menus: the filter \"Quillane...\" with its dialog and live preview, Apply again,\n"
      "Undo, Redo, Clear, About, exports (SVG, PNG, PDF, JSON, the bytes quillane render writes),\n"
      "symbols, seed (each result is made right after the seed the page shows).\n"
      "Serves until the page's Quit (then shuts the plug-in down and exits 0) or Ctrl-C or SIGTERM\n"
      "(the same, then exits 130 or 143).\n\n"
      "Examples:\n"
      "  quillane dialog --seed 1\n"
      "  quillane dialog --symbols leaf.svg drop.svg --port 8080");
  AddHostOptions(*dialog, options->host);
  dialog->add_option("--port", options->port, "Port on 127.0.0.1 (default: a free one)")
      ->check(CLI::Range(0, 65535))
      ->type_name("P");
  dialog->add_option("--disconnect-timeout", options->disconnectSeconds,
                     "Seconds after which a page that went away loses the session and its open dialog is "
                     "cancelled (default 10)")
      ->check(CLI::Range(0.1, 3600.0))
      ->type_name("S");
  dialog->add_option("--canvas-threshold", options->canvasThreshold,
                     "Documents with more art than this are drawn on a canvas from a compact list (default 2000)")
      ->type_name("N");
  dialog->callback([options, &exitCode] { exitCode = RunDialog(*options); });
}

}  // namespace app
