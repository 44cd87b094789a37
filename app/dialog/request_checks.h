// What the dialog server checks in every request before it reaches the
// session: the Host header (so that a page served from another name cannot
// reach the server through DNS rebinding), the run's secret token, the size
// of bodies, and the commands a page sends, read from JSON with a readable
// message for anything wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/user_actions.h"

namespace app::dialog {

// The largest command body, and the largest uploaded symbol file.
constexpr size_t kMaxCommandBytes = 64 * 1024;
constexpr size_t kMaxUploadBytes = 4 * 1024 * 1024;

// True for "127.0.0.1:PORT" and "localhost:PORT" (any case), the names the
// page can be reached under; false for everything else, an empty header
// included.
bool HostHeaderAllowed(const std::string& header, int port);

// Compares the token a request carries with the run's token in time that
// does not depend on where they differ.
bool TokenMatches(const std::string& given, const std::string& token);

// A new secret token: 32 hexadecimal digits from the system's random source.
std::string MakeToken();

// A command of the page, as sent in a POST body.
struct Command {
  enum class Kind {
    kAction,        // a user action in the open dialog
    kFilter,        // the filter menu: "Quillane..."
    kApplyAgain,    // the go message alone
    kUndo,          // Edit > Undo: take back the last step (a use of the filter, a clear)
    kRedo,          // Edit > Redo: do again the step undone last
    kClear,         // Edit > Clear: remove all art, as a step of its own
    kAbout,         // the About box
    kSeed,          // seed the host's random source
    kSelectSymbol,  // the symbol selected in the palette (-1: none)
    kQuit,          // end the session
  };
  Kind kind = Kind::kAction;
  sim::UserAction action;  // kAction
  uint64_t seed = 0;       // kSeed
  int32_t symbol = -1;     // kSelectSymbol
};

// Reads a command:
//   {"action":"set","item":4,"value":25}    a spin edit's new number
//   {"action":"select","item":52,"index":3} a popup's entry
//   {"action":"check","item":30,"on":true}  a check box
//   {"action":"click","item":1}             a push button
//   {"menu":"filter"|"apply-again"|"undo"|"about"|"quit"}
//   {"menu":"seed","seed":7}
//   {"menu":"select-symbol","symbol":2}
// Nothing, with a message for the person at the page in *error, for
// malformed JSON, an unknown command or a value of the wrong kind.
std::optional<Command> ParseCommand(const std::string& body, std::string* error);

}  // namespace app::dialog
