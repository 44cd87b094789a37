// What the dialog server reads before it knows who is asking, and what it
// sends back, tried over real sockets on 127.0.0.1 against a running
// "quillane dialog" (its memory read from /proc) and against a server in
// this process with short deadlines: floods of header lines, endless
// lines, slow senders, too many connections, oversized and compressed
// bodies, and names that are not UTF-8.
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/dialog/request_checks.h"
#include "app/dialog/web_server.h"
#include "app/dialog/web_session.h"

namespace app::dialog {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// --- raw sockets ---

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool Readable(int fd, int milliseconds) {
  pollfd poller{fd, POLLIN, 0};
  return ::poll(&poller, 1, milliseconds) > 0;
}

// Sends all of text; false once the server has closed the connection or
// has answered (a client that reads while it sends stops there).
bool Send(int fd, std::string_view text) {
  while (!text.empty()) {
    if (Readable(fd, 0)) return false;
    pollfd poller{fd, POLLOUT, 0};
    if (::poll(&poller, 1, 10000) <= 0) return false;
    const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

struct RawReply {
  int status = 0;  // 0: the connection ended with no answer
  std::string body;
  bool closed = false;  // the server ended the connection after it
};

// Reads one answer (within 20 seconds) and, when asked, whether the
// connection ends after it.
RawReply Receive(int fd, bool untilClosed = false) {
  std::string text;
  RawReply reply;
  char buffer[65536];
  const auto until = std::chrono::steady_clock::now() + 20s;
  size_t headEnd = std::string::npos, length = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (headEnd != std::string::npos && text.size() >= headEnd + 4 + length) break;
    if (!Readable(fd, 200)) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      reply.closed = true;
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
    if (headEnd == std::string::npos && (headEnd = text.find("\r\n\r\n")) != std::string::npos) {
      const size_t at = text.find("Content-Length: ");
      if (at != std::string::npos && at < headEnd) length = std::stoul(text.substr(at + 16));
    }
  }
  if (text.rfind("HTTP/1.1 ", 0) == 0) reply.status = std::stoi(text.substr(9, 3));
  if (headEnd != std::string::npos) reply.body = text.substr(headEnd + 4);
  if (untilClosed && !reply.closed && Readable(fd, 5000)) reply.closed = ::recv(fd, buffer, sizeof buffer, 0) <= 0;
  return reply;
}

std::string Head(const std::string& requestLine, int port, const std::string& token, const std::string& more = "") {
  return requestLine + "\r\nHost: 127.0.0.1:" + std::to_string(port) +
         (token.empty() ? "" : "\r\nX-Quillane-Token: " + token + "\r\nX-Quillane-Client: page") + "\r\n" + more +
         "\r\n";
}

std::string Chunked(size_t total, size_t chunk) {
  std::string body;
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", chunk);
  for (size_t sent = 0; sent < total; sent += chunk) body += size + std::string(chunk, ' ') + "\r\n";
  return body + "0\r\n\r\n";
}

// --- a running quillane dialog ---

class DialogProcess {
 public:
  explicit DialogProcess(const std::vector<std::string>& arguments) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      std::vector<std::string> all = {QUILLANE_COMMAND_PATH, "dialog", "--seed", "1"};
      all.insert(all.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& each : all) argv.push_back(each.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The first line names the page's address: http://127.0.0.1:PORT/?token=T
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos && Readable(out[0], 10000) && ::read(out[0], &c, 1) == 1) line += c;
    ::close(out[0]);
    const size_t at = line.find("127.0.0.1:"), token = line.find("token=");
    if (at == std::string::npos || token == std::string::npos) return;
    port_ = std::stoi(line.substr(at + 10));
    token_ = line.substr(token + 6, 32);
  }
  ~DialogProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  bool alive() const { return pid_ > 0 && ::kill(pid_, 0) == 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  // The resident memory of the server process.
  long ResidentKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }
  // The page's request, with the token and as the client that claimed.
  RawReply Ask(const std::string& requestLine, const std::string& body = "") const {
    const int fd = Connect(port_);
    const std::string more = body.empty() ? "" : "Content-Length: " + std::to_string(body.size()) + "\r\n";
    Send(fd, Head(requestLine, port_, token_, more) + body);
    RawReply reply = Receive(fd);
    ::close(fd);
    return reply;
  }

 private:
  pid_t pid_ = -1;
  int port_ = -1;
  std::string token_;
};

std::string SymbolFile(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                       ("quillane-limits-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / name).string();
  std::ofstream(path) << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><circle cx="5" cy="5" r="4"/></svg>)";
  return path;
}

// Names that are not UTF-8 (a Latin-1 file name, an upload named with
// escaped bytes) reach the page as render writes them, with U+FFFD, and the
// session goes on.
TEST(DialogNamesTest, NamesThatAreNotUtf8ReachThePageWithReplacementCharacters) {
  DialogProcess dialog({"--symbols", SymbolFile("caf\xE9.svg")});
  ASSERT_GT(dialog.port(), 0) << "quillane dialog did not start with a Latin-1 symbol file name";
  ASSERT_EQ(dialog.Ask("POST /api/claim HTTP/1.1").status, 200);
  RawReply state = dialog.Ask("GET /api/state?since=0 HTTP/1.1");
  ASSERT_EQ(state.status, 200);
  // json::parse refuses text that is not UTF-8.
  EXPECT_EQ(json::parse(state.body)["document"]["symbols"], json::array({"caf\uFFFD"}));

  struct Upload {
    const char* query;
    const char* name;
  } const uploads[] = {
      {"%FF%FE.svg", "\uFFFD\uFFFD"},
      {"a%C3%28.svg", "a\uFFFD("},            // a lead byte without its continuation
      {"%ED%A0%80.svg", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"%C3%A9t%C3%A9.svg", "\u00E9t\u00E9"},   // UTF-8 stays as it is
  };
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4"/></svg>)";
  for (const Upload& upload : uploads) {
    EXPECT_EQ(dialog.Ask("POST /api/symbols?name=" + std::string(upload.query) + " HTTP/1.1", svg).status, 200)
        << upload.query;
    state = dialog.Ask("GET /api/state?since=0 HTTP/1.1");
    ASSERT_EQ(state.status, 200) << upload.query;
    EXPECT_EQ(json::parse(state.body)["document"]["symbols"].back(), upload.name) << upload.query;
  }
  // A refusal that quotes what it was given quotes it as UTF-8 too.
  const RawReply refused = dialog.Ask("GET /api/state?since=%FF HTTP/1.1");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(json::parse(refused.body)["error"], "since must be a version number, not '\uFFFD'");
  EXPECT_TRUE(dialog.alive());
}

// A symbol library uploaded (the File menu's Add symbols, or dropped on the
// picture) adds every one of its symbols, read as --symbols reads it and
// at the command's --symbol-size, which the page's exports record.
TEST(DialogSymbolsTest, AnUploadedLibraryAddsAllItsSymbolsAtTheSymbolSize) {
  DialogProcess dialog({"--symbol-size", "20"});
  ASSERT_GT(dialog.port(), 0);
  ASSERT_EQ(dialog.Ask("POST /api/claim HTTP/1.1").status, 200);
  const std::string library =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><defs>)"
      R"(<symbol id="a" viewBox="0 0 10 5"><title>Wide</title><rect id="r" width="10" height="5"/></symbol>)"
      R"(<symbol id="b" viewBox="0 0 4 8"><rect id="r" width="4" height="8"/></symbol></defs></svg>)";
  const RawReply added = dialog.Ask("POST /api/symbols?name=shapes.svg HTTP/1.1", library);
  if (added.status == 501) GTEST_SKIP() << "this build reads no SVG files";
  ASSERT_EQ(added.status, 200) << added.body;
  EXPECT_EQ(json::parse(added.body)["symbol"], 6);
  EXPECT_EQ(json::parse(added.body)["symbols"], 2);
  const RawReply state = dialog.Ask("GET /api/state?since=0 HTTP/1.1");
  ASSERT_EQ(state.status, 200);
  const json document = json::parse(state.body)["document"];
  ASSERT_EQ(document["symbols"].size(), 8u);
  EXPECT_EQ(document["symbols"][6], "Wide");
  EXPECT_EQ(document["symbols"][7], "b");
  EXPECT_EQ(document["selected"], 6);
  // The built-in symbols and the uploaded ones, each within 20 pt.
  for (const json& bounds : document["symbolBounds"]) {
    const double width = bounds[2].get<double>() - bounds[0].get<double>();
    const double height = bounds[3].get<double>() - bounds[1].get<double>();
    EXPECT_NEAR(std::max(width, height), 20, 1e-4) << bounds.dump();
  }
  EXPECT_EQ(document["symbolBounds"][6], json::parse("[0,-10,20,0]"));
  EXPECT_EQ(document["symbolBounds"][7], json::parse("[0,-20,10,0]"));
  const RawReply exported = dialog.Ask("GET /api/export/svg HTTP/1.1");
  ASSERT_EQ(exported.status, 200);
  EXPECT_NE(exported.body.find("symbol-size=\"20\""), std::string::npos) << exported.body.substr(0, 400);
}

// The state comes with the picture that goes with it in one body, all of
// it: the state's JSON (its length in a header) and then the SVG picture.
TEST(DialogStateTest, TheStateAndItsPictureArriveWhole) {
  DialogProcess dialog({});
  ASSERT_GT(dialog.port(), 0);
  ASSERT_EQ(dialog.Ask("POST /api/claim HTTP/1.1").status, 200);
  const RawReply state = dialog.Ask("GET /api/state?since=0&picture=0 HTTP/1.1");
  ASSERT_EQ(state.status, 200);
  EXPECT_FALSE(state.closed);
  const size_t svg = state.body.find("<svg");
  ASSERT_NE(svg, std::string::npos) << state.body.size() << " bytes: " << state.body.substr(0, 200);
  // The JSON ends at the last brace before the picture (blanks pad it).
  const size_t end = state.body.rfind('}', svg);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(json::parse(state.body.substr(0, end + 1))["document"]["symbols"].size(), 6u);
  EXPECT_NE(state.body.rfind("</svg>"), std::string::npos);
}

// Without the token, a client can make the server read only so much: a
// flood of header lines or one endless line is cut short, and the server's
// memory stays where it was.
TEST(DialogLimitsTest, HeadsWithoutTheTokenAreCutShortAndMemoryStays) {
  DialogProcess dialog({});
  ASSERT_GT(dialog.port(), 0);
  struct Flood {
    const char* name;
    std::string start;
    std::string unit;
    size_t times;
  } const floods[] = {
      {"four million header lines", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n", "X-Filler: abcdefgh\r\n", 4'000'000},
      {"a line of 512 MiB", "GET / HTTP/1.1\r\nX-Filler: ", std::string(65536, 'a'), 8192},
      {"a request line of 512 MiB", "GET /", std::string(65536, 'a'), 8192},
  };
  const long before = dialog.ResidentKiB();
  ASSERT_GT(before, 0);
  for (const Flood& flood : floods) {
    const int fd = Connect(dialog.port());
    ASSERT_GE(fd, 0);
    // Many lines to a batch, as a fast client sends them.
    std::string batch;
    const size_t perBatch = std::max<size_t>(1, 65536 / flood.unit.size());
    for (size_t i = 0; i < perBatch; ++i) batch += flood.unit;
    bool open = Send(fd, flood.start);
    size_t sent = 0;
    while (open && sent < flood.times) {
      open = Send(fd, batch);
      sent += perBatch;
    }
    EXPECT_FALSE(open) << flood.name << ": the server read all of it";
    const RawReply reply = Receive(fd, true);
    ::close(fd);
    EXPECT_EQ(reply.status, 431) << flood.name;
    EXPECT_TRUE(reply.closed) << flood.name;
    EXPECT_NE(reply.body.find("head"), std::string::npos) << flood.name << ": " << reply.body;
  }
  const long after = dialog.ResidentKiB();
  EXPECT_LT(after - before, 64 * 1024) << "the server grew from " << before << " KiB to " << after << " KiB";
  // The page is still answered.
  EXPECT_EQ(dialog.Ask("POST /api/claim HTTP/1.1").status, 200);
}

// A server in this process, with short deadlines so that the test sees
// slow clients dropped.
class ServerLimitsTest : public testing::Test {
 protected:
  void Start(ServerLimits limits) {
    std::string error;
    ASSERT_TRUE(host_.LoadModule(QUILLANE_MODULE_PATH, &error)) << error;
    SessionOptions options;
    options.seed = 1;
    options.disconnectTimeout = 60000ms;
    session_ = std::make_unique<WebSession>(host_, options);
    server_ = std::make_unique<WebServer>(*session_, token_, limits);
    port_ = server_->Bind(0, &error);
    ASSERT_GT(port_, 0) << error;
    serving_ = std::thread([this] { server_->Listen(); });
    hosting_ = std::thread([this] { session_->Run(); });
  }
  void TearDown() override {
    if (session_) session_->Quit();
    if (hosting_.joinable()) hosting_.join();
    if (server_) server_->Stop();
    if (serving_.joinable()) serving_.join();
  }
  RawReply Ask(const std::string& requestLine, const std::string& more = "", const std::string& body = "") {
    const int fd = Connect(port_);
    Send(fd, Head(requestLine, port_, token_, more) + body);
    RawReply reply = Receive(fd);
    ::close(fd);
    return reply;
  }

  std::ostream null_{nullptr};
  sim::Host host_{null_};
  std::string token_ = MakeToken();
  std::unique_ptr<WebSession> session_;
  std::unique_ptr<WebServer> server_;
  int port_ = 0;
  std::thread serving_, hosting_;
};

// Sixteen clients sending a byte a second hold no thread of the server: the
// page gets its answers while they send, and each is dropped once its head
// is past the deadline.
TEST_F(ServerLimitsTest, SlowClientsDoNotKeepThePageFromItsAnswers) {
  ServerLimits limits;
  limits.headDeadline = 2500ms;
  Start(limits);
  std::vector<int> slow;
  for (int i = 0; i < 16; ++i) slow.push_back(Connect(port_));
  const std::string request = "GET /api/state?since=0 HTTP/1.1\r\n";
  ASSERT_EQ(Ask("POST /api/claim HTTP/1.1").status, 200);
  for (size_t second = 0; second < 2; ++second) {
    for (int fd : slow) ASSERT_TRUE(Send(fd, request.substr(second, 1)));
    const RawReply state = Ask("GET /api/state?since=0 HTTP/1.1");
    EXPECT_EQ(state.status, 200) << "second " << second;
    EXPECT_FALSE(json::parse(state.body)["finished"].get<bool>());
    std::this_thread::sleep_for(1s);
  }
  for (int fd : slow) {
    const RawReply dropped = Receive(fd, true);
    EXPECT_EQ(dropped.status, 408);
    EXPECT_TRUE(dropped.closed);
    ::close(fd);
  }
}

// Past the number of connections waiting for their head, the one waiting
// longest is dropped; the page's requests, which come whole at once, are
// answered all the same.
TEST_F(ServerLimitsTest, TooManyWaitingConnectionsDropTheOldest) {
  ServerLimits limits;
  limits.maxWaiting = 8;
  Start(limits);
  std::vector<int> idle;
  for (int i = 0; i < 12; ++i) {
    idle.push_back(Connect(port_));
    ASSERT_TRUE(Send(idle.back(), "G"));
  }
  ASSERT_EQ(Ask("POST /api/claim HTTP/1.1").status, 200);
  int dropped = 0;
  for (int fd : idle) {
    char byte;
    if (Readable(fd, 500) && ::recv(fd, &byte, 1, 0) <= 0) ++dropped;
    ::close(fd);
  }
  // The four first, and one more for the page's own connection.
  EXPECT_GE(dropped, 4);
  EXPECT_LE(dropped, 5);
}

// Bodies are capped while they are read, chunked ones too, and compressed
// ones are refused before anything is inflated.
TEST_F(ServerLimitsTest, BodiesAreCappedWhileTheyAreRead) {
  Start({});
  ASSERT_EQ(Ask("POST /api/claim HTTP/1.1").status, 200);
  const std::string command = R"({"menu":"about"})";
  struct Body {
    const char* name;
    std::string requestLine;
    std::string more;  // header lines
    std::string body;
    int status;
    const char* error;  // a part of the message
  } const bodies[] = {
      {"a 5 MiB chunked upload", "POST /api/symbols?name=a.svg HTTP/1.1", "Transfer-Encoding: chunked\r\n",
       Chunked(5 << 20, 65536), 413, "uploads take at most 4 MiB"},
      {"a 300 MiB chunked command", "POST /api/command HTTP/1.1", "Transfer-Encoding: chunked\r\n",
       Chunked(300 << 20, 1 << 20), 413, "a command takes at most 65536 bytes"},
      {"an upload of 10 MiB by its length", "POST /api/symbols?name=a.svg HTTP/1.1",
       "Content-Length: 10485760\r\n", "", 413, "uploads take at most 4 MiB"},
      {"a gzip command", "POST /api/command HTTP/1.1",
       "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(command.size()) + "\r\n", command, 415,
       "not compressed"},
      {"a body in another transfer coding", "POST /api/command HTTP/1.1", "Transfer-Encoding: gzip, chunked\r\n",
       Chunked(64, 64), 415, "not compressed"},
      {"a length that is no number", "POST /api/command HTTP/1.1", "Content-Length: 12x\r\n", "", 400,
       "Content-Length"},
      {"a command in chunks", "POST /api/command HTTP/1.1", "Transfer-Encoding: chunked\r\n",
       "5\r\n{\"men\r\nb\r\n" + command.substr(5) + "\r\n0\r\n\r\n", 200, ""},
  };
  for (const Body& each : bodies) {
    const int fd = Connect(port_);
    ASSERT_GE(fd, 0);
    const bool all = Send(fd, Head(each.requestLine, port_, token_, each.more) + each.body);
    const RawReply reply = Receive(fd, each.status != 200);
    ::close(fd);
    EXPECT_EQ(reply.status, each.status) << each.name << ": " << reply.body;
    if (each.status != 200) {
      EXPECT_NE(reply.body.find(each.error), std::string::npos) << each.name << ": " << reply.body;
      EXPECT_TRUE(reply.closed) << each.name;
    }
    if (each.body.size() > (64 << 20)) {
      EXPECT_FALSE(all) << each.name << ": the server read all of it";
    }
  }
  // A request that gives neither a length nor chunks has no body: it is
  // answered at once, not when the client gives up.
  EXPECT_EQ(Ask("POST /api/claim HTTP/1.1").status, 200);
}

// Every refusal says why in a JSON body, also those httplib makes itself.
TEST_F(ServerLimitsTest, RefusalsHaveMessages) {
  Start({});
  ASSERT_EQ(Ask("POST /api/claim HTTP/1.1").status, 200);
  struct Refusal {
    std::string requestLine;
    int status;
  } const refusals[] = {
      {"GET /api/state?since=0&x=" + std::string(8200, 'a') + " HTTP/1.1", 431},
      {"GET /api/state?since=%FF HTTP/1.1", 400},
      {"GET /api/nothing HTTP/1.1", 404},
      {"NONSENSE / HTTP/1.1", 400},
  };
  for (const Refusal& refusal : refusals) {
    const RawReply reply = Ask(refusal.requestLine);
    EXPECT_EQ(reply.status, refusal.status) << refusal.requestLine.substr(0, 40);
    ASSERT_FALSE(reply.body.empty()) << refusal.requestLine.substr(0, 40);
    EXPECT_FALSE(json::parse(reply.body)["error"].get<std::string>().empty());
  }
}

}  // namespace
}  // namespace app::dialog
