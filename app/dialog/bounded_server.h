// cpp-httplib's server with bounds on what it reads before it knows who is
// asking. httplib (0.11) reads a request's head with no limit on the number
// of header lines or on an unfinished line, gives each connection a thread
// for as long as the client keeps sending, and reads chunked and compressed
// bodies whole before any cap. This server keeps httplib's routing,
// parsing and answers but does the socket work itself:
//
//  - one thread gathers the head of every request, of every connection, at
//    once (poll), with limits on line length, line count and size and a
//    deadline for the whole head; slow senders are dropped at the deadline
//    and never hold a worker, and when too many connections are waiting
//    for their head, the one that has waited longest is dropped;
//  - a worker takes a request only once its head is complete, and reads
//    its body through a stream with a byte budget (set per route, before
//    the body is read) and the request's deadline, chunked bodies
//    included; between requests of a kept-alive connection the
//    connection goes back to the gathering thread.
//
// The routes are httplib's: Get, Post, the pre-routing and error handlers.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/dialog/request_head.h"

namespace app::dialog {

struct ServerLimits {
  HeadLimits head;
  // A request's head must have come whole this long after its first byte
  // (after the connection was opened, for its first request).
  std::chrono::milliseconds headDeadline{10000};
  // A request, head and body, must have been read in this time.
  std::chrono::milliseconds requestDeadline{60000};
  // A kept-alive connection waits this long for its next request.
  std::chrono::milliseconds idleTimeout{5000};
  // A body must keep coming: reading it may stall this long at a time.
  std::chrono::milliseconds readTimeout{5000};
  // Sending an answer may stall this long at a time.
  std::chrono::milliseconds writeTimeout{30000};
  // Connections waiting for a request's head; past this the longest
  // waiting one is closed.
  size_t maxWaiting = 64;
  // Threads that answer requests.
  int workers = 8;
  // The body a request may send when its route sets no budget.
  size_t defaultBodyBytes = 64 * 1024;
};

class BoundedServer : public httplib::Server {
 public:
  explicit BoundedServer(ServerLimits limits = {});
  ~BoundedServer() override;

  // Binds to 127.0.0.1 on port (0: a free one); the port, or -1.
  int Bind(int port);
  // Serves until Stop.
  void Serve();
  void Stop();

  // For the handlers, about the request being answered on this thread:
  // the most bytes its body may take on the wire (chunk framing included),
  // to be set before the body is read (in the pre-routing handler).
  static void LimitBody(size_t bytes);
  // The request has no body (it gives neither a length nor chunks; httplib
  // would read until the client closes).
  static void NoBody();
  // The connection is closed after this answer (a refused request whose
  // body was not read).
  static void CloseAfterReply();
  // Why reading the request failed: 413 (its body went past its budget),
  // 408 (the request's deadline passed) or 0.
  static int ReadFailure();

 private:
  struct Connection;
  class Stream;

  void Gather();
  void Work();
  void Answer(Connection connection);
  void Refuse(int fd, int status, const std::string& reason);
  void Wake();

  ServerLimits limits_;
  int listener_ = -1;
  int wake_ = -1;  // an eventfd that wakes the gathering thread
  std::atomic<bool> stopping_{false};

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Connection> complete_;  // heads complete, for the workers
  std::deque<Connection> returned_;  // kept alive, back to the gathering thread
  std::vector<std::thread> workers_;
};

}  // namespace app::dialog
