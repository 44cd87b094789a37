// The dialog server's checks of a request and the state it sends the page,
// with arbitrary bytes: a request head fed in pieces to the bounded head
// reader, a Host header, a token and a client name, a command body, and an
// uploaded symbol's file name. Every JSON text the session answers with
// must parse (nlohmann's parser refuses text that is not UTF-8), and the
// head reader must keep to its limits.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/dialog/request_checks.h"
#include "app/dialog/request_head.h"
#include "app/dialog/web_session.h"

namespace {

using app::dialog::Reply;

// The session and its host thread, shared by every execution.
struct Session {
  std::ostringstream out;
  sim::Host host{out};
  std::unique_ptr<app::dialog::WebSession> session;
  Session() {
    std::string error;
    if (!host.LoadModule(QUILLANE_MODULE_PATH, &error)) __builtin_trap();
    host.document().SetArtLimit(4000);
    app::dialog::SessionOptions options;
    options.seed = 1;
    options.readSymbol = [](const std::string& name, const std::string& text, std::string* why)
        -> std::optional<std::vector<app::SymbolFile>> {
      if (text.empty()) {
        *why = "empty";
        return std::nullopt;
      }
      return std::vector<app::SymbolFile>{{name, "<rect width=\"1\" height=\"1\"/>", {0, 0, 1, 1}, {}}};
    };
    session = std::make_unique<app::dialog::WebSession>(host, options);
    std::thread([this] { session->Run(); }).detach();
  }
};

Session& TheSession() {
  static Session* shared = new Session;
  return *shared;
}

void CheckJson(const Reply& reply) {
  if (reply.contentType != "application/json" || !reply.body) return;
  if (!nlohmann::json::accept(*reply.body)) __builtin_trap();
}

// The fields of an input, separated by zero bytes.
std::vector<std::string_view> Fields(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string_view> fields;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (fields.size() + 1 < count) {
    const size_t zero = rest.find('\0');
    if (zero == std::string_view::npos) break;
    fields.push_back(rest.substr(0, zero));
    rest.remove_prefix(zero + 1);
  }
  fields.push_back(rest);
  fields.resize(count);
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto fields = Fields(data, size, 5);
  const std::string_view head = fields[0];
  const std::string client(fields[1]), command(fields[2]), name(fields[3]), body(fields[4]);

  // The head, in pieces of lengths taken from its own bytes.
  app::dialog::HeadLimits limits;
  limits.maxLineBytes = 64;
  limits.maxLines = 8;
  limits.maxHeadBytes = 256;
  app::dialog::RequestHead reader(limits);
  size_t at = 0;
  while (at < head.size() && reader.state() == app::dialog::RequestHead::State::kReading) {
    const size_t piece = 1 + static_cast<unsigned char>(head[at]) % 16;
    reader.Feed(head.substr(at, piece));
    at += std::min(piece, head.size() - at);
  }
  if (reader.length() > head.size() || reader.length() > limits.maxHeadBytes) __builtin_trap();
  if (reader.state() == app::dialog::RequestHead::State::kComplete && head[reader.length() - 1] != '\n')
    __builtin_trap();
  if (reader.state() != app::dialog::RequestHead::State::kReading &&
      reader.state() != app::dialog::RequestHead::State::kComplete && reader.Status() != 431)
    __builtin_trap();

  app::dialog::HostHeaderAllowed(client, 8080);
  app::dialog::TokenMatches(client, "0123456789abcdef0123456789abcdef");
  std::string error;
  if (!app::dialog::ParseCommand(command, &error) && error.empty()) __builtin_trap();

  Session& shared = TheSession();
  CheckJson(shared.session->Claim(client));
  if (shared.host.document().symbols().size() < 200) CheckJson(shared.session->Upload(name, body));
  CheckJson(shared.session->State(0, std::chrono::milliseconds(0)));
  CheckJson(Reply::Error(400, "since must be a version number, not '" + client + "'"));
  return 0;
}
