// What SIGINT (Ctrl-C) and SIGTERM do to a command that writes files: every
// staging file still open (sim/whole_files.h) is removed, so that nothing
// half-written stays beside an output, and the process ends with status
// 128 + the signal's number (130, 143), as a shell reports a process a
// signal ended.
//
// The staging files live in one table of fixed size that the signal
// handler can read without locks or allocation: a staging file's name is
// written there before the file is made, and taken out once the file is
// renamed or removed.
#pragma once

#include <atomic>
#include <string>

namespace sim {

// Installs the handlers of SIGINT and SIGTERM; each command that writes
// files calls it once, before it writes anything. With stopRequested null,
// a signal removes every staging file and ends the process at once.
// Otherwise the first signal only stores its number in *stopRequested, for
// a command that stops itself in order and then ends with
// InterruptedExitCode; a second signal ends the process at once, as above.
// The browser's build has no signals: there it does nothing.
void EndOnInterrupt(std::atomic<int>* stopRequested = nullptr);

// The exit status of a command a signal stopped: 128 + the signal.
inline int InterruptedExitCode(int signal) { return 128 + signal; }

// The most staging files that may exist at once.
constexpr int kMostStagingFiles = 64;

// Records path as a staging file about to be made. False, with errno set,
// when it cannot be recorded: ENAMETOOLONG (a name too long for any file)
// or EMFILE (kMostStagingFiles are being written).
bool RecordStagingFile(const std::string& path);
// Notes the descriptor the staging file path was opened with: Windows
// removes no open file, so there the handler closes it first.
void NoteStagingDescriptor(const std::string& path, int fd);
// Takes path out of the table, once it is renamed or removed.
void ForgetStagingFile(const std::string& path);
// The staging files recorded now (for tests).
int RecordedStagingFiles();

}  // namespace sim
