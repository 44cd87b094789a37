/*
 * Writes a set of files all or nothing. WriteAllOrNothing first rejects a list with a nameless
 * file, a repeated path or standard output given twice. It then writes each file through a
 * DescriptorBuffer into a staging file from CreateStagingFile, writes standard output from an
 * in-memory copy, and only then renames each staging file over its path. From before a staging
 * file exists until it is renamed or removed, it stays recorded with sim/interrupts.h so that a
 * signal can remove it. The browser build writes nothing and every call fails.
 */
#include "sim/whole_files.h"

#include "sim/interrupts.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

#if !defined(__wasi__)
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <streambuf>
#include <sys/stat.h>
#endif

#if defined(__wasi__)
// The browser's build writes no files (see WriteAllOrNothing below).
#elif defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace sim {
namespace {

#if !defined(__wasi__)
namespace fs = std::filesystem;
#endif

// Stores the reason only when error is not null and always returns false, so a caller can return
// its result directly.
bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

#if !defined(__wasi__)
// A stream buffer that writes to a file descriptor; a failed write keeps
// errno and fails the stream.
class DescriptorBuffer : public std::streambuf {
 public:
  // Uses a 64 KiB buffer, and the put area spans all of it, so overflow is reached only when the
  // buffer is full.
  explicit DescriptorBuffer(int fd) : fd_(fd), buffer_(1 << 16) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  ~DescriptorBuffer() override { Close(); }
  // Writes what is buffered and closes; false when anything failed.
  bool Close() {
    // A second Close returns the first result without touching the descriptor again, since fd_ is
    // then -1.
    if (fd_ < 0) return ok_;
    // A failed drain and a failed close each clear ok_, and a failure seen earlier stays.
    ok_ = Drain() && ok_;
#if defined(_WIN32)
    ok_ = _close(fd_) == 0 && ok_;
#else
    ok_ = ::close(fd_) == 0 && ok_;
#endif
    fd_ = -1;
    return ok_;
  }

 protected:
  int_type overflow(int_type c) override {
    // A full buffer is written out first. If that fails, eof makes the stream fail. Otherwise c,
    // unless it is eof, goes into the emptied buffer.
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const char* at = pbase();
    while (at < pptr()) {
#if defined(_WIN32)
      const int n = _write(fd_, at, static_cast<unsigned>(pptr() - at));
#else
      const ssize_t n = ::write(fd_, at, static_cast<size_t>(pptr() - at));
#endif
      // A write interrupted by a signal is retried. A short write advances at and loops for the
      // rest.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok_ = false;
        // The put area is reset even on failure, so later output keeps landing inside the buffer.
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return false;
      }
      at += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
  }

  int fd_;
  std::vector<char> buffer_;
  bool ok_ = true;
};
#endif

}  // namespace

#if !defined(__wasi__)
int CreateStagingFile(const std::string& path, std::string* staging) {
  // The generator is seeded once per thread from two random_device draws joined into 64 bits.
  static thread_local std::mt19937_64 random{(static_cast<uint64_t>(std::random_device{}()) << 32) ^
                                             std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    // The suffix is 16 hex digits of one 64-bit draw, which fits the 24-byte buffer with its
    // terminator.
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    const std::string name = path + ".partial-" + suffix;
    // Recorded before it exists, so that an interrupt removes it whenever it comes.
    if (!RecordStagingFile(name)) return -1;
#if defined(_WIN32)
    const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
#endif
    if (fd >= 0) {
      NoteStagingDescriptor(name, fd);
      *staging = name;
      return fd;
    }
    // errno is kept across ForgetStagingFile so that the caller's strerror names the open failure.
    // Only EEXIST, a taken name, leads to another try; after 16 taken names, -1 is returned.
    const int reason = errno;
    ForgetStagingFile(name);
    errno = reason;
    if (reason != EEXIST) return -1;
  }
  return -1;
}

void RemoveStagingFile(const std::string& staging) {
  std::error_code ignored;
  fs::remove(staging, ignored);
  ForgetStagingFile(staging);
}
#endif

#if defined(__wasi__)
// The browser's build has no files: its exports go to the page as text.
bool WriteAllOrNothing(const std::vector<WholeFile>& files, std::string* error) {
  return Fail(error, files.empty() ? std::string("nothing to write")
                                   : "cannot write " + files.front().path + ": this build writes no files");
}
#else
bool WriteAllOrNothing(const std::vector<WholeFile>& files, std::string* error) {
  std::set<fs::path> seen;
  bool standardOutput = false;
  for (const WholeFile& file : files) {
    if (file.standardOutput) {
      if (standardOutput) return Fail(error, "standard output is given twice");
      standardOutput = true;
      continue;
    }
    if (file.path.empty()) return Fail(error, "an output file has no name");
    // Paths are compared after being made absolute and normalized lexically, so "a.svg" and
    // "./a.svg" count as one output. Links are not resolved.
    if (!seen.insert(fs::absolute(file.path).lexically_normal()).second)
      return Fail(error, file.path + ": given as two outputs");
  }

  std::vector<std::string> staged(files.size());
  const auto removeStaged = [&] {
    for (const std::string& path : staged)
      if (!path.empty()) RemoveStagingFile(path);
  };
  for (size_t i = 0; i < files.size(); ++i) {
    const WholeFile& file = files[i];
    if (file.standardOutput) continue;
    std::error_code code;
    // A folder is refused before any staging file is made for it, and the files staged so far are
    // removed.
    if (fs::is_directory(file.path, code)) {
      removeStaged();
      return Fail(error, "cannot write " + file.path + ": it is a folder");
    }
    std::string temporary;
    const int fd = CreateStagingFile(file.path, &temporary);
    if (fd < 0) {
      const int reason = errno;
      removeStaged();
      return Fail(error, "cannot write " + file.path + ": " + std::strerror(reason));
    }
    staged[i] = temporary;
    DescriptorBuffer buffer(fd);
    std::ostream out(&buffer);
    std::string why;
    errno = 0;
    // errno was zeroed just before this call. If the stream failed, errno is taken as the system's
    // reason; otherwise the writer's own why is reported.
    if (!file.write(out, &why)) {
      // A stream that failed under the writer is the cause: the system says why.
      const int reason = out.fail() ? errno : 0;
      // The descriptor is closed before its staging file is removed.
      buffer.Close();
      removeStaged();
      return Fail(error, "cannot write " + file.path + ": " + (reason ? std::strerror(reason) : why));
    }
    out.flush();
    // The flush drains the buffer through sync, then Close drains and closes it. Either failure
    // rejects the file, with errno when it is set.
    if (!buffer.Close() || out.fail()) {
      const int reason = errno;
      removeStaged();
      return Fail(error, "cannot write " + file.path + ": " + (reason ? std::strerror(reason) : "write failed"));
    }
  }
  for (const WholeFile& file : files) {
    if (!file.standardOutput) continue;
#if defined(_WIN32)
    std::cout.flush();
    // Standard output is switched to binary mode on Windows so that newlines reach it unchanged.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // The text is made in memory first, so a writer that fails leaves nothing on standard output.
    std::ostringstream text;
    std::string why;
    if (!file.write(text, &why)) {
      removeStaged();
      return Fail(error, "cannot write to standard output: " + why);
    }
    const std::string whole = text.str();
    std::cout.write(whole.data(), static_cast<std::streamsize>(whole.size()));
    std::cout.flush();
    if (!std::cout) {
      removeStaged();
      return Fail(error, "cannot write to standard output");
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (staged[i].empty()) continue;
    std::error_code code;
    fs::rename(staged[i], files[i].path, code);
    if (code) {
      // Staging files from i onward are removed. Those before i have already been renamed and
      // forgotten.
      for (size_t j = i; j < staged.size(); ++j)
        if (!staged[j].empty()) RemoveStagingFile(staged[j]);
      return Fail(error, "cannot write " + files[i].path + ": " + code.message());
    }
    // Once renamed, the file is forgotten so that an interrupt no longer tries to remove its old
    // name.
    ForgetStagingFile(staged[i]);
  }
  return true;
}
#endif

bool WriteFileWhole(const std::string& path, const std::function<void(std::ostream&)>& write,
                    std::string* error) {
  // Wraps a writer that cannot report a reason. A stream it leaves failed still fails the file
  // through WriteAllOrNothing's stream checks.
  const FileWriter writer = [&write](std::ostream& out, std::string*) {
    write(out);
    return true;
  };
  return WriteAllOrNothing({WholeFile{path, writer}}, error);
}

}  // namespace sim
