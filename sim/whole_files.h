// Files written whole or not at all: the document's exports (a session
// script's export lines) and a command's outputs (quillane render) both
// write through here.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace sim {

// Writes a file's bytes to out; false, with the reason in *why, when they
// cannot be made (nothing is written then). A failing stream fails the file
// too, with the system's reason.
using FileWriter = std::function<bool(std::ostream& out, std::string* why)>;

// A file to write: its path and what writes its bytes. With standardOutput
// the bytes go to standard output instead (path is then only its name in
// messages, by custom "-").
struct WholeFile {
  std::string path;
  FileWriter write;
  bool standardOutput = false;
};

// Makes the file that stages path's new bytes beside it, in the same folder
// (so that it can replace path in one rename): a new file under an
// unpredictable name "PATH.partial-RANDOM", made with O_CREAT|O_EXCL and
// O_NOFOLLOW, so that a link or a file planted there is never followed or
// opened and two writers of one path never share a staging file. Its
// descriptor, open for writing, with its name in *staging; -1 with errno
// set when none can be made. Until it is renamed (then ForgetStagingFile,
// sim/interrupts.h) or removed (RemoveStagingFile), SIGINT and SIGTERM
// remove it (sim/interrupts.h).
int CreateStagingFile(const std::string& path, std::string* staging);
// Removes a staging file that is not wanted.
void RemoveStagingFile(const std::string& staging);

// Each file is written first into its staging file; only when all of them
// are written does standard output get its text (whole, in one piece) and
// do they replace their paths. On failure no staging file is left, no path
// is touched, and *error (when not null) names the file and the reason.
bool WriteAllOrNothing(const std::vector<WholeFile>& files, std::string* error);

// One file, the same way: path holds either the whole new text or what it
// held before.
bool WriteFileWhole(const std::string& path, const std::function<void(std::ostream&)>& write,
                    std::string* error);

}  // namespace sim
