// The subcommands of the quillane command.
#pragma once

#include <CLI/CLI.hpp>

namespace app {

// "quillane run SCRIPT": plays a session script against the plug-in module.
void AddRunCommand(CLI::App& parent, int& exitCode);

// "quillane render -o OUT.svg": one arrangement, made through the dialog as
// a user would, written as SVG (and JSON, PNG).
void AddRenderCommand(CLI::App& parent, int& exitCode);

// "quillane presets", "quillane params", "quillane about": what the plug-in
// offers, read from its dialogs.
void AddCatalogCommands(CLI::App& parent, int& exitCode);

// "quillane dialog": the plug-in's dialog in a web page (builds with cpp-httplib).
void AddDialogCommand(CLI::App& parent, int& exitCode);

#if QUILLANE_HAVE_INKSCAPE
// "quillane inkscape": Inkscape's effect. Its arguments are Inkscape's, so
// main hands them over before the parser sees them; the subcommand entry
// gives the help its line.
int InkscapeMain(const std::vector<std::string>& arguments);
void AddInkscapeCommand(CLI::App& parent);
#endif

}  // namespace app
