// quillane: the stand-in host on the command line.
#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/commands.h"

int main(int argc, char** argv) {
#if QUILLANE_HAVE_INKSCAPE
  if (argc > 1 && std::string_view(argv[1]) == "inkscape")
    return app::InkscapeMain(std::vector<std::string>(argv + 2, argv + argc));
#endif
  CLI::App cli{"Quillane: symbol arrangements from the Quillane plug-in, run in a stand-in host.", "quillane"};
  cli.set_version_flag("--version", "quillane " QUILLANE_VERSION);
  cli.require_subcommand(1);
  // Options start with dashes on every system: on Windows the parser would
  // also take "/name" as an option, and a Unix path given under Wine
  // (/home/...) would be lost.
  cli.allow_windows_style_options(false);
  int exitCode = 0;
  app::AddRunCommand(cli, exitCode);
  app::AddRenderCommand(cli, exitCode);
  app::AddCatalogCommands(cli, exitCode);
#if QUILLANE_HAVE_INKSCAPE
  app::AddInkscapeCommand(cli);
#endif
#if QUILLANE_HAVE_DIALOG
  app::AddDialogCommand(cli, exitCode);
#endif
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli.exit(error) == 0 ? 0 : 1;
  }
  return exitCode;
}
