#include "app/dialog/web_server.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>

#include "app/dialog/request_checks.h"
#include "app/dialog/web_files.h"

namespace app::dialog {
namespace {

constexpr const char* kTokenHeader = "X-Quillane-Token";
constexpr const char* kClientHeader = "X-Quillane-Client";

void Send(httplib::Response& response, const Reply& reply) {
  response.status = reply.status;
  response.set_header("Cache-Control", "no-store");
  if (!reply.fileName.empty())
    response.set_header("Content-Disposition", "attachment; filename=\"" + reply.fileName + "\"");
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  std::shared_ptr<const std::string> body = reply.body ? reply.body : std::make_shared<const std::string>();
  std::shared_ptr<const std::string> tail = reply.tail;
  if (!tail && body->size() < (1u << 20)) {
    response.set_content(*body, reply.contentType.c_str());
    return;
  }
  // Large bodies (the art of millions of instances) are sent from the
  // shared texts, without a copy.
  const size_t head = body->size(), total = head + (tail ? tail->size() : 0);
  response.set_content_provider(total, reply.contentType,
                                [body, tail, head](size_t offset, size_t length, httplib::DataSink& sink) {
                                  const std::string& part = offset < head ? *body : *tail;
                                  const size_t at = offset < head ? offset : offset - head;
                                  const size_t chunk = std::min<size_t>({length, part.size() - at, 1u << 20});
                                  return sink.write(part.data() + at, chunk);
                                });
}

std::string Param(const httplib::Request& request, const char* header, const char* parameter) {
  if (request.has_header(header)) return request.get_header_value(header);
  if (request.has_param(parameter)) return request.get_param_value(parameter);
  return "";
}

void Refuse(httplib::Response& response, int status, const std::string& message) {
  Send(response, Reply::Error(status, message));
}

}  // namespace

WebServer::WebServer(WebSession& session, std::string token)
    : session_(session), token_(std::move(token)), server_(std::make_unique<httplib::Server>()) {}

WebServer::~WebServer() = default;

int WebServer::Bind(int port, std::string* error) {
  server_->set_payload_max_length(kMaxUploadBytes);
  server_->set_keep_alive_max_count(1000);
  // Small answers go out at once, not held back for the ACK of the last one.
  server_->set_tcp_nodelay(true);
  Route();
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ < 0) *error = port == 0 ? "cannot listen on 127.0.0.1" : "cannot listen on 127.0.0.1:" + std::to_string(port);
  return port_;
}

void WebServer::Listen() { server_->listen_after_bind(); }

void WebServer::Stop() { server_->stop(); }

void WebServer::Route() {
  httplib::Server& server = *server_;
  server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("X-Frame-Options", "DENY");
    if (!HostHeaderAllowed(request.get_header_value("Host"), port_)) {
      Refuse(response, 403, "forbidden: the Host header must be 127.0.0.1:" + std::to_string(port_) +
                                " or localhost:" + std::to_string(port_));
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!TokenMatches(Param(request, kTokenHeader, "token"), token_)) {
      Refuse(response, 403, "forbidden: the request does not carry this session's token");
      return httplib::Server::HandlerResponse::Handled;
    }
    const bool isApi = request.path.rfind("/api/", 0) == 0;
    if (isApi && request.path != "/api/claim" && !session_.Owns(Param(request, kClientHeader, "client"))) {
      Refuse(response, 409, "this session is in use by another page");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  const auto page = [this](const httplib::Request& request, httplib::Response& response) {
    const std::string path = request.path == "/" ? "/index.html" : request.path;
    const WebFile* file = FindWebFile(path);
    if (file == nullptr) {
      Refuse(response, 404, "no such page: " + request.path);
      return;
    }
    std::string content(file->content);
    // The page names its own files with the token, so that they load.
    for (size_t at; (at = content.find("{{TOKEN}}")) != std::string::npos;) content.replace(at, 9, token_);
    response.set_header("Cache-Control", "no-store");
    response.set_header("Content-Security-Policy",
                        "default-src 'self'; img-src 'self' blob: data:; style-src 'self' 'unsafe-inline'; "
                        "connect-src 'self'; frame-ancestors 'none'");
    response.set_content(content, std::string(file->contentType).c_str());
  };
  server.Get("/", page);
  server.Get(R"(/[a-z_\-]+\.(html|css|js|svg))", page);

  server.Post("/api/claim", [this](const httplib::Request& request, httplib::Response& response) {
    Send(response, session_.Claim(Param(request, kClientHeader, "client")));
  });
  server.Get("/api/state", [this](const httplib::Request& request, httplib::Response& response) {
    uint64_t since = 0;
    if (request.has_param("since")) {
      const std::string text = request.get_param_value("since");
      const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), since);
      if (failure != std::errc() || end != text.data() + text.size())
        return Refuse(response, 400, "since must be a version number, not '" + text + "'");
    }
    std::optional<uint64_t> held;
    if (request.has_param("picture")) {
      const std::string text = request.get_param_value("picture");
      uint64_t version = 0;
      const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), version);
      if (failure != std::errc() || end != text.data() + text.size())
        return Refuse(response, 400, "picture must be a version number, not '" + text + "'");
      held = version;
    }
    Send(response, session_.State(since, std::chrono::milliseconds(kLongPollMilliseconds), held));
  });
  server.Get("/api/picture", [this](const httplib::Request&, httplib::Response& response) {
    Send(response, session_.Picture());
  });
  server.Get(R"(/api/symbol/(\d{1,9}))", [this](const httplib::Request& request, httplib::Response& response) {
    Send(response, session_.SymbolImage(std::stoll(request.matches[1].str())));
  });
  server.Post("/api/command", [this](const httplib::Request& request, httplib::Response& response) {
    if (request.body.size() > kMaxCommandBytes)
      return Refuse(response, 413, "a command takes at most " + std::to_string(kMaxCommandBytes) + " bytes");
    std::string error;
    const auto command = ParseCommand(request.body, &error);
    if (!command) return Refuse(response, 400, error);
    Send(response, session_.Submit(*command));
  });
  server.Post("/api/symbols", [this](const httplib::Request& request, httplib::Response& response) {
    Send(response, session_.Upload(request.get_param_value("name"), request.body));
  });
  server.Get(R"(/api/export/([a-z]+))", [this](const httplib::Request& request, httplib::Response& response) {
    Send(response, session_.Export(request.matches[1].str()));
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty()) return;
    if (response.status == 413)
      Refuse(response, 413, "the request is too large: uploads take at most " +
                                std::to_string(kMaxUploadBytes / (1024 * 1024)) + " MiB");
    else if (response.status == 404)
      Refuse(response, 404, "not found");
  });
}

}  // namespace app::dialog
