// The files that make Quillane an Inkscape effect: the .inx that describes
// it (written from the parameter table, so that its values, ranges and
// defaults are the dialog's), and the program the .inx names, a shell
// script that runs `quillane inkscape`.
#pragma once

#include <string>

namespace app::inkscape {

// The effect's id in Inkscape (its actions are this id, and this id with
// ".noprefs" for a run with the values last used).
constexpr const char* kEffectId = "org.quillane.arrange";
constexpr const char* kInxFileName = "quillane.inx";
constexpr const char* kLauncherFileName = "quillane-inkscape";

// The .inx file's text.
std::string InxText();

// The program's text: a script that runs `COMMAND inkscape` with the
// arguments Inkscape gives it. command is put in double quotes as it is,
// so it may use the shell's $(dirname "$0") to find the command from the
// script's own folder.
std::string LauncherText(const std::string& command);

// Writes both files into folder (made if missing), the script executable;
// false with the reason in *error.
bool WriteExtensionFiles(const std::string& folder, const std::string& command, std::string* error);

// The user's own extensions folder: $INKSCAPE_PROFILE_DIR/extensions when
// that is set, else $XDG_CONFIG_HOME/inkscape/extensions, else
// ~/.config/inkscape/extensions; empty when none can be told.
std::string UserExtensionsFolder();

}  // namespace app::inkscape
