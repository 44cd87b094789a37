#include "sim/interrupts.h"

#include <cerrno>
#include <cstring>

#if !defined(__wasi__)
#include <csignal>
#include <cstdlib>
#if defined(_WIN32)
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif
#endif

namespace sim {
namespace {

// Room for a path: the longest Linux opens (PATH_MAX), with its final zero.
constexpr size_t kPathBytes = 4096;

enum SlotState : int { kFree = 0, kTaken = 1, kLive = 2 };

// One staging file. A thread takes a free slot (kFree -> kTaken), writes
// the name, and makes it live; the handler reads live slots only. The
// states are lock-free atomics, which a signal handler may read.
struct Slot {
  std::atomic<int> state{kFree};
  std::atomic<int> fd{-1};
  char path[kPathBytes];
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the table without locks");

Slot slots[kMostStagingFiles];

#if !defined(__wasi__)
std::atomic<std::atomic<int>*> stopTarget{nullptr};
std::atomic<int> signalsSeen{0};

// Only calls a signal handler may make: close, unlink, _exit.
void RemoveStagingFiles() {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) != kLive) continue;
#if defined(_WIN32)
    if (const int fd = slot.fd.load(); fd >= 0) _close(fd);
    _unlink(slot.path);
#else
    ::unlink(slot.path);
#endif
  }
}

extern "C" void OnInterrupt(int signal) {
  std::atomic<int>* stop = stopTarget.load();
  if (stop != nullptr && signalsSeen.fetch_add(1) == 0) {
#if defined(_WIN32)
    std::signal(signal, OnInterrupt);  // Windows resets the handler before calling it
#endif
    stop->store(signal);
    return;
  }
  RemoveStagingFiles();
  _exit(InterruptedExitCode(signal));
}
#endif

}  // namespace

void EndOnInterrupt(std::atomic<int>* stopRequested) {
#if defined(__wasi__)
  (void)stopRequested;
#else
  stopTarget.store(stopRequested);
  signalsSeen.store(0);
#if defined(_WIN32)
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
#else
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
#endif
#endif
}

bool RecordStagingFile(const std::string& path) {
  if (path.size() >= kPathBytes) {
    errno = ENAMETOOLONG;
    return false;
  }
  for (Slot& slot : slots) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kTaken)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.fd.store(-1);
    slot.state.store(kLive, std::memory_order_release);
    return true;
  }
  errno = EMFILE;
  return false;
}

void NoteStagingDescriptor(const std::string& path, int fd) {
  for (Slot& slot : slots)
    if (slot.state.load(std::memory_order_acquire) == kLive && path == slot.path) {
      slot.fd.store(fd);
      return;
    }
}

void ForgetStagingFile(const std::string& path) {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) != kLive || path != slot.path) continue;
    int expected = kLive;
    if (!slot.state.compare_exchange_strong(expected, kTaken)) continue;
    slot.path[0] = '\0';
    slot.fd.store(-1);
    slot.state.store(kFree, std::memory_order_release);
    return;
  }
}

int RecordedStagingFiles() {
  int count = 0;
  for (const Slot& slot : slots) count += slot.state.load() == kLive;
  return count;
}

}  // namespace sim
