/*
 * Serves httplib routes over sockets this class manages itself. One gathering thread polls the
 * listener, an eventfd and every connection awaiting a request head, feeding bytes to a
 * RequestHead until it is complete or breaks a limit. Complete connections queue in complete_ for
 * the worker threads. Each worker runs httplib's process_request over a Stream that first replays
 * the gathered bytes, then reads the socket under a body budget and deadlines. After an answer the
 * worker puts the connection in returned_ with any unread bytes and wakes the gatherer, which
 * waits for the next head or drains and closes it.
 */
#include "app/dialog/bounded_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

namespace app::dialog {

using Clock = std::chrono::steady_clock;

// A connection between requests: its socket, the bytes of the next request
// read so far, and when its head must be complete.
struct BoundedServer::Connection {
  int fd = -1;
  // Everything read for the current request, the start of its body included; the worker replays it
  // to httplib before touching the socket.
  std::string bytes;
  RequestHead head;
  Clock::time_point started;   // the request's first byte (or the accept)
  Clock::time_point deadline;  // the head's, or the idle wait's
  bool begun = false;          // a byte of the request has come
  bool closing = false;        // refused: its input is drained, then it is closed
  // Bytes read and discarded while closing; past 16 MiB the connection is closed at once.
  size_t drained = 0;
};

namespace {

// Time left until a point, in milliseconds for poll, clamped to 0 through one hour: a past
// deadline gives 0 so poll returns at once, and 90 minutes ahead gives 3,600,000, which fits an
// int.
int Milliseconds(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60 * 60 * 1000));
}

void Close(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

void SetBlocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

// With peer, fills the remote side's address, otherwise the local one; IPv4 only, as the listener
// is AF_INET. On failure ip and port are left as they were.
bool Address(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if ((peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
            : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length)) != 0)
    return false;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  ip = text;
  port = ntohs(address.sin_port);
  return true;
}

// Reason phrase for Refuse's status line; any status but 408 and 431 is called Bad Request.
const char* StatusText(int status) {
  switch (status) {
    case 408: return "Request Timeout";
    case 431: return "Request Header Fields Too Large";
    default: return "Bad Request";
  }
}

}  // namespace

// The stream httplib reads a request from and writes its answer to: first
// the bytes the gathering thread read (the head, perhaps the body's start),
// then the socket, within the request's deadline and its body's budget.
class BoundedServer::Stream : public httplib::Stream {
 public:
  Stream(int fd, std::string bytes, size_t headLength, Clock::time_point deadline, const ServerLimits& limits)
      : fd_(fd),
        bytes_(std::move(bytes)),
        headLength_(headLength),
        deadline_(deadline),
        writeTimeout_(limits.writeTimeout),
        readTimeout_(limits.readTimeout) {
    // The default budget holds until a handler calls LimitBody before the body is read.
    budget_ = limits.defaultBodyBytes;
  }

  // Replayed bytes count as readable at once; otherwise waits for the socket until the request's
  // deadline.
  bool is_readable() const override {
    if (at_ < bytes_.size()) return true;
    pollfd poller{fd_, POLLIN, 0};
    return ::poll(&poller, 1, Milliseconds(deadline_)) > 0;
  }
  bool is_writable() const override {
    pollfd poller{fd_, POLLOUT, 0};
    return ::poll(&poller, 1, static_cast<int>(writeTimeout_.count())) > 0;
  }

  ssize_t read(char* to, size_t size) override {
    if (failure_ != 0) return -1;
    // For a route marked bodyless, reads end once the head is delivered, so httplib does not wait
    // for the client to close.
    if (bodyless_ && delivered_ >= headLength_) return 0;
    const size_t body = delivered_ > headLength_ ? delivered_ - headLength_ : 0;
    // Head bytes are never limited; past headLength_ each read is capped to what is left of the
    // budget. With a budget of 1000 and 1000 body bytes delivered, room is 0: failure_ becomes 413
    // and this and every later read return -1. The min keeps a budget lowered below what was
    // delivered from wrapping.
    const size_t room = delivered_ < headLength_ ? std::numeric_limits<size_t>::max() : budget_ - std::min(budget_, body);
    if (room == 0) {
      failure_ = 413;
      return -1;
    }
    size = std::min(size, room);
    // A read returns only replayed bytes, even when the socket holds more, until the replay runs
    // out.
    if (at_ < bytes_.size()) {
      const size_t n = std::min(size, bytes_.size() - at_);
      std::copy_n(bytes_.data() + at_, n, to);
      at_ += n;
      delivered_ += n;
      return static_cast<ssize_t>(n);
    }
    pollfd poller{fd_, POLLIN, 0};
    // Waits for the earlier of the request deadline and readTimeout from now; a timeout records
    // 408, while a poll error returns -1 with no failure code.
    const int ready = ::poll(&poller, 1, Milliseconds(std::min(deadline_, Clock::now() + readTimeout_)));
    if (ready == 0) failure_ = 408;
    if (ready <= 0) return -1;
    const ssize_t n = ::recv(fd_, to, size, 0);
    if (n > 0) delivered_ += static_cast<size_t>(n);
    return n;
  }

  // Sends until every byte is out, each stall bounded by writeTimeout; MSG_NOSIGNAL keeps a closed
  // peer from raising SIGPIPE. Any stall or failed send makes the whole write return -1.
  ssize_t write(const char* from, size_t size) override {
    size_t sent = 0;
    while (sent < size) {
      pollfd poller{fd_, POLLOUT, 0};
      if (::poll(&poller, 1, static_cast<int>(writeTimeout_.count())) <= 0) return -1;
      const ssize_t n = ::send(fd_, from + sent, size - sent, MSG_NOSIGNAL);
      if (n <= 0) return -1;
      sent += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(fd_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(fd_, false, ip, port); }
  socket_t socket() const override { return fd_; }

  // What httplib left unread: the start of a pipelined next request.
  std::string Leftover() const { return bytes_.substr(std::min(at_, bytes_.size())); }

  // Set through the static hooks and read by Answer after process_request.
  int failure_ = 0;
  bool closeAfter_ = false;
  bool bodyless_ = false;
  size_t budget_ = 0;

 private:
  int fd_;
  std::string bytes_;
  size_t at_ = 0;
  size_t headLength_;
  size_t delivered_ = 0;
  Clock::time_point deadline_;
  std::chrono::milliseconds writeTimeout_;
  std::chrono::milliseconds readTimeout_;
};

namespace {
// The Stream being answered on this thread, set by Answer only around process_request; each hook
// below does nothing off a worker or between requests.
thread_local httplib::Stream* current = nullptr;
}  // namespace

// Governs reads after the call; body bytes already delivered count against the new budget.
void BoundedServer::LimitBody(size_t bytes) {
  if (auto* stream = dynamic_cast<Stream*>(current)) stream->budget_ = bytes;
}

void BoundedServer::NoBody() {
  if (auto* stream = dynamic_cast<Stream*>(current)) stream->bodyless_ = true;
}

void BoundedServer::CloseAfterReply() {
  if (auto* stream = dynamic_cast<Stream*>(current)) stream->closeAfter_ = true;
}

// 0 when this thread is answering no request.
int BoundedServer::ReadFailure() {
  const auto* stream = dynamic_cast<Stream*>(current);
  return stream ? stream->failure_ : 0;
}

BoundedServer::BoundedServer(ServerLimits limits) : limits_(limits) {}

// Stop first, so workers and the gatherer are told to end; then the descriptors from Bind are
// closed.
BoundedServer::~BoundedServer() {
  Stop();
  if (listener_ >= 0) ::close(listener_);
  if (wake_ >= 0) ::close(wake_);
}

// The listener is non-blocking and bound to loopback only; with port 0 the kernel picks one, read
// back through getsockname. Returns -1 when the socket, eventfd, bind or listen fails; what was
// opened is left for the destructor.
int BoundedServer::Bind(int port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (listener_ < 0 || wake_ < 0) return -1;
  const int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 128) != 0)
    return -1;
  std::string ip;
  int bound = -1;
  if (!Address(listener_, false, ip, bound)) return -1;
  // httplib sends a body from a content provider (the large answers, and
  // the state with the picture behind it) only while its listening socket
  // is set: it is this one.
  svr_sock_ = listener_;
  return bound;
}

// Gather runs on the calling thread and returns once stopping is seen or poll fails; the workers
// are then stopped and joined, and connections still queued either way are closed here.
void BoundedServer::Serve() {
  for (int i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { Work(); });
  Gather();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  std::lock_guard lock(mutex_);
  for (Connection& connection : complete_) Close(connection.fd);
  for (Connection& connection : returned_) Close(connection.fd);
  complete_.clear();
  returned_.clear();
}

// May be called from any thread: workers blocked on ready_ and the gatherer blocked in poll are
// both woken.
void BoundedServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  svr_sock_ = INVALID_SOCKET;  // answers being sent stop
  ready_.notify_all();
  Wake();
}

// Adds one to the eventfd counter, making it readable; Gather reads it back to zero.
void BoundedServer::Wake() {
  if (wake_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void BoundedServer::Refuse(int fd, int status, const std::string& reason) {
  const std::string body = nlohmann::json{{"error", reason}}.dump();
  const std::string text = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
                           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n" + body;
  // One non-blocking send whose result is not checked; the write side is then shut so the client
  // sees the answer end, while reading stays open for the drain.
  [[maybe_unused]] const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(fd, SHUT_WR);
}

void BoundedServer::Gather() {
  std::vector<Connection> waiting;
  std::vector<pollfd> pollers;
  char buffer[16 * 1024];
  // A refused or closing connection is read and discarded for up to one second or 16 MiB,
  // whichever comes first.
  constexpr auto kDrain = std::chrono::milliseconds(1000);
  constexpr size_t kDrainBytes = 16 * 1024 * 1024;

  // Moves a connection on: to the workers once its head is complete, to a
  // refusal when the head breaks a limit. False when it has left `waiting`.
  const auto advance = [&](Connection& connection) {
    const RequestHead::State state = connection.head.state();
    if (state == RequestHead::State::kReading) return true;
    if (state == RequestHead::State::kComplete) {
      {
        std::lock_guard lock(mutex_);
        // The moved-from connection left in waiting is not used again: returning false makes every
        // caller drop it.
        complete_.push_back(std::move(connection));
      }
      ready_.notify_one();
      return false;
    }
    Refuse(connection.fd, connection.head.Status(), connection.head.Reason());
    connection.closing = true;
    connection.bytes.clear();
    connection.deadline = Clock::now() + kDrain;
    return true;
  };

  while (!stopping_) {
    std::deque<Connection> back;
    {
      std::lock_guard lock(mutex_);
      // One swap takes every returned connection under a single lock.
      back.swap(returned_);
    }
    for (Connection& connection : back) {
      const Clock::time_point now = Clock::now();
      if (connection.closing) {
        connection.bytes.clear();
        connection.deadline = now + kDrain;
        waiting.push_back(std::move(connection));
        continue;
      }
      // A fresh head parser per request is fed the pipelined leftover first, so a complete next
      // request goes straight back to the workers; with leftover the head deadline applies,
      // without it the idle timeout.
      connection.head = RequestHead(limits_.head);
      connection.begun = !connection.bytes.empty();
      connection.started = now;
      connection.deadline = now + (connection.begun ? limits_.headDeadline : limits_.idleTimeout);
      connection.head.Feed(connection.bytes);
      if (advance(connection)) waiting.push_back(std::move(connection));
    }

    // The listener and eventfd sit at indices 0 and 1; waiting connection i is at i + 2, which the
    // read loop below relies on.
    pollers.assign({{listener_, POLLIN, 0}, {wake_, POLLIN, 0}});
    // poll waits until the earliest deadline, 60 seconds at most.
    Clock::time_point next = Clock::now() + std::chrono::seconds(60);
    for (const Connection& connection : waiting) {
      pollers.push_back({connection.fd, POLLIN, 0});
      next = std::min(next, connection.deadline);
    }
    // EINTR just starts another pass; any other poll error ends Gather, which closes every waiting
    // connection.
    if (::poll(pollers.data(), pollers.size(), Milliseconds(next)) < 0 && errno != EINTR) break;
    if (stopping_) break;
    if (pollers[1].revents != 0) {
      uint64_t count;
      // Reading the counter back to zero keeps the next poll from returning at once.
      [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
    }

    // Bytes for the waiting connections (the new ones come after them).
    std::vector<Connection> kept;
    kept.reserve(waiting.size());
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < waiting.size(); ++i) {
      Connection& connection = waiting[i];
      if (pollers[i + 2].revents != 0) {
        const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
        // Any event, hang-up and error included, leads to a recv; an orderly close (0) or an error
        // other than EAGAIN or EINTR closes the connection.
        if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
          ::close(connection.fd);
          continue;
        }
        if (n > 0 && connection.closing) {
          connection.drained += static_cast<size_t>(n);
          if (connection.drained > kDrainBytes) {
            ::close(connection.fd);
            continue;
          }
        } else if (n > 0) {
          const std::string_view read(buffer, static_cast<size_t>(n));
          // The first byte on an idle kept-alive connection starts its head deadline from now.
          if (!connection.begun) {
            connection.begun = true;
            connection.started = now;
            connection.deadline = now + limits_.headDeadline;
          }
          connection.head.Feed(read);
          connection.bytes.append(read);
          if (!advance(connection)) continue;
        }
      }
      // Checked for every connection, events or not, so idle ones time out; only one that had
      // begun a request gets the 408 answer, and idle or draining ones are closed silently.
      if (now >= connection.deadline) {
        if (!connection.closing && connection.begun) Refuse(connection.fd, 408, "the request's head did not arrive in time");
        ::close(connection.fd);
        continue;
      }
      kept.push_back(std::move(connection));
    }
    waiting.swap(kept);

    if (pollers[0].revents != 0) {
      // At most 64 accepts per pass, so the connections already waiting still get their turn.
      for (int accepted = 0; accepted < 64; ++accepted) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
          // Out of descriptors: the longest waiting connection makes room.
          if ((errno == EMFILE || errno == ENFILE) && !waiting.empty()) {
            ::close(waiting.front().fd);
            waiting.erase(waiting.begin());
            // The accept is retried with the descriptor just freed.
            continue;
          }
          break;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (waiting.size() >= limits_.maxWaiting) {
          // The connection waiting longest is dropped: one that is slow
          // to send its head, or an idle kept-alive one.
          const auto oldest = std::min_element(waiting.begin(), waiting.end(), [](const Connection& a, const Connection& b) {
            return a.started < b.started;
          });
          ::close(oldest->fd);
          waiting.erase(oldest);
        }
        Connection connection;
        connection.fd = fd;
        connection.head = RequestHead(limits_.head);
        connection.started = Clock::now();
        connection.deadline = connection.started + limits_.headDeadline;
        // A new connection counts as begun, so its head deadline runs from the accept, not from
        // its first byte.
        connection.begun = true;
        waiting.push_back(std::move(connection));
      }
    }
  }
  for (Connection& connection : waiting) ::close(connection.fd);
}

void BoundedServer::Work() {
  for (;;) {
    Connection connection;
    {
      std::unique_lock lock(mutex_);
      // Stopping wins over queued heads; Serve closes those left in complete_.
      ready_.wait(lock, [this] { return stopping_ || !complete_.empty(); });
      if (stopping_) return;
      connection = std::move(complete_.front());
      complete_.pop_front();
    }
    Answer(std::move(connection));
  }
}

void BoundedServer::Answer(Connection connection) {
  // Blocking mode for httplib's turn; every read and write of Stream polls first, so neither waits
  // past its bounds.
  SetBlocking(connection.fd, true);
  // The deadline counts from the request's first byte, so time spent gathering the head is
  // included.
  Stream stream(connection.fd, std::move(connection.bytes), connection.head.length(),
                connection.started + limits_.requestDeadline, limits_);
  current = &stream;
  bool closed = false;
  process_request(stream, false, closed, [](httplib::Request&) {});
  current = nullptr;
  // When stopping, the connection is closed here rather than returned to a gatherer that may have
  // ended.
  if (stopping_) {
    Close(connection.fd);
    return;
  }
  SetBlocking(connection.fd, false);
  // A connection ends after httplib closed it, a read failed, or a handler asked for it.
  if (closed || stream.failure_ != 0 || stream.closeAfter_) {
    // The client may still be sending what was not read: its input is
    // drained for a moment, so that it gets the answer rather than a reset.
    ::shutdown(connection.fd, SHUT_WR);
    connection.closing = true;
  }
  // Whatever httplib left unread, the start of a pipelined request, goes back for Gather to feed
  // the next head.
  connection.bytes = stream.Leftover();
  {
    std::lock_guard lock(mutex_);
    returned_.push_back(std::move(connection));
  }
  // The gatherer picks up the returned connection at once instead of at its next poll timeout.
  Wake();
}

}  // namespace app::dialog
