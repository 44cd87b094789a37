/*
 * Serves the page's files and the session's JSON API over httplib. One pre-routing handler checks
 * each request in a fixed order before any body is read: Host header, token, owning client, body
 * coding, then declared length against a per-address budget. Requests that pass go to their route,
 * which forwards to the WebSession and writes its Reply through Send. An error handler gives every
 * failure, including those httplib or the bounded server raise, a readable message and closes the
 * connection. Route must run before the server is bound, which Bind takes care of.
 */
#include "app/dialog/web_server.h"

#include <algorithm>
#include <httplib.h>

#include <charconv>

#include "app/dialog/bounded_server.h"
#include "app/dialog/request_checks.h"
#include "app/dialog/web_files.h"

namespace app::dialog {
namespace {

constexpr const char* kTokenHeader = "X-Quillane-Token";
constexpr const char* kClientHeader = "X-Quillane-Client";

// Writes a session Reply with headers that keep the API's answers from being cached, shown inline
// or run as a page, then the reply's own headers, which may override these.
void Send(httplib::Response& response, const Reply& reply) {
  response.status = reply.status;
  response.set_header("Cache-Control", "no-store");
  // The answers of the API carry the user's content (symbols, names, the
  // document's art): opened directly, they must neither run anything in the
  // page's origin nor be shown as a page. The page itself fetches them.
  response.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
  response.set_header("Content-Disposition",
                      reply.fileName.empty() ? std::string("attachment") : "attachment; filename=\"" + reply.fileName + "\"");
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  // A reply without a body is sent as an empty text rather than dereferencing null.
  std::shared_ptr<const std::string> body = reply.body ? reply.body : std::make_shared<const std::string>();
  std::shared_ptr<const std::string> tail = reply.tail;
  // A reply of under 1 MiB with no tail is copied into the response; anything else is streamed
  // below.
  if (!tail && body->size() < (1u << 20)) {
    response.set_content(*body, reply.contentType.c_str());
    return;
  }
  // Large bodies (the art of millions of instances), and the state with
  // its picture behind it, are sent from the shared texts, without a copy
  // (the bounded server lends httplib its socket for this).
  const size_t head = body->size(), total = head + (tail ? tail->size() : 0);
  response.set_content_provider(total, reply.contentType,
                                [body, tail, head](size_t offset, size_t length, httplib::DataSink& sink) {
                                  // Offsets below `head` read the JSON, the rest the picture: with
                                  // head 12 and a 100-byte tail, offset 12 reads the tail at 0.
                                  const std::string& part = offset < head ? *body : *tail;
                                  const size_t at = offset < head ? offset : offset - head;
                                  // A write never crosses from body to tail and is at most 1 MiB,
                                  // so a large part goes out over many calls.
                                  const size_t chunk = std::min<size_t>({length, part.size() - at, 1u << 20});
                                  return sink.write(part.data() + at, chunk);
                                });
}

std::string Param(const httplib::Request& request, const char* header, const char* parameter) {
  // The header wins over the query parameter; with neither, the empty string is matched and
  // refused like any wrong value.
  if (request.has_header(header)) return request.get_header_value(header);
  if (request.has_param(parameter)) return request.get_param_value(parameter);
  return "";
}

void Refuse(httplib::Response& response, int status, const std::string& message) {
  Send(response, Reply::Error(status, message));
}

// Refuses a request before its body is read: the body stays unread, so the
// connection ends with the answer.
httplib::Server::HandlerResponse RefuseUnread(httplib::Response& response, int status, const std::string& message) {
  Refuse(response, status, message);
  BoundedServer::CloseAfterReply();
  return httplib::Server::HandlerResponse::Handled;
}

// The most bytes a request's body may take on the wire: its cap, with room
// for the framing of a chunked body (the decoded body is checked against
// the cap itself).
size_t BodyBudget(const httplib::Request& request) {
  // Twice the cap leaves room for chunk framing; a plain body still has its decoded size checked
  // against the cap in its handler.
  if (request.method == "POST" && (request.path == "/api/symbols" || request.path == "/api/design"))
    return kMaxUploadBytes * 2 + 64 * 1024;
  if (request.method == "POST" && request.path == "/api/command") return kMaxCommandBytes * 2 + 4 * 1024;
  // Every other address gets 4 KiB, enough for a stray small body but not an upload.
  return 4 * 1024;
}

std::string TooLarge(const httplib::Request& request) {
  if (request.path == "/api/symbols" || request.path == "/api/design")
    return "the request is too large: uploads take at most " + std::to_string(kMaxUploadBytes / (1024 * 1024)) +
           " MiB";
  if (request.path == "/api/command")
    return "the request is too large: a command takes at most " + std::to_string(kMaxCommandBytes) + " bytes";
  return "the request is too large: this address takes no body";
}

// True for a request whose body comes compressed or in another coding than
// plain or chunked: the page never sends one, and inflating it would let a
// few bytes on the wire become gigabytes.
bool EncodedBody(const httplib::Request& request) {
  const std::string coding = request.get_header_value("Content-Encoding");
  // "identity" is the one content coding taken, since it means no coding at all.
  if (!coding.empty() && coding != "identity") return true;
  const std::string transfer = request.get_header_value("Transfer-Encoding");
  // Any transfer coding but "chunked" is refused, including lists such as "gzip, chunked".
  return !transfer.empty() && transfer != "chunked";
}

}  // namespace

WebServer::WebServer(WebSession& session, std::string token, ServerLimits limits)
    : session_(session), token_(std::move(token)), server_(std::make_unique<BoundedServer>(limits)) {}

WebServer::~WebServer() = default;

int WebServer::Bind(int port, std::string* error) {
  // httplib's own limit is the upload cap, the largest any address takes; the smaller budgets are
  // enforced per request before routing.
  server_->set_payload_max_length(kMaxUploadBytes);
  // One connection may carry up to 1000 requests, enough for a page that polls through a single
  // keep-alive connection.
  server_->set_keep_alive_max_count(1000);
  // Routes are set before binding, so no request arrives before the handlers exist.
  Route();
  port_ = server_->Bind(port);
  // With port 0 there is no port to name, so the message leaves it out.
  if (port_ < 0) *error = port == 0 ? "cannot listen on 127.0.0.1" : "cannot listen on 127.0.0.1:" + std::to_string(port);
  return port_;
}

void WebServer::Listen() { server_->Serve(); }

void WebServer::Stop() { server_->Stop(); }

void WebServer::Route() {
  httplib::Server& server = *server_;
  server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("X-Frame-Options", "DENY");
    // Host is checked before the token, so a request naming another host is refused without its
    // token being looked at.
    if (!HostHeaderAllowed(request.get_header_value("Host"), port_)) {
      return RefuseUnread(response, 403,
                          "forbidden: the Host header must be 127.0.0.1:" + std::to_string(port_) +
                              " or localhost:" + std::to_string(port_));
    }
    // The page's own files need the token too; only /api requests also need the owning client.
    if (!TokenMatches(Param(request, kTokenHeader, "token"), token_)) {
      return RefuseUnread(response, 403, "forbidden: the request does not carry this session's token");
    }
    const bool isApi = request.path.rfind("/api/", 0) == 0;
    // The claim is exempt, since it is how a page becomes the owner; any other /api request from a
    // page that does not own the session gets 409.
    if (isApi && request.path != "/api/claim" && !session_.Owns(Param(request, kClientHeader, "client"))) {
      return RefuseUnread(response, 409, "this session is in use by another page");
    }
    if (EncodedBody(request)) {
      return RefuseUnread(response, 415,
                          "request bodies are taken plain or chunked, not compressed or otherwise encoded");
    }
    const size_t budget = BodyBudget(request);
    if (request.has_header("Content-Length")) {
      const std::string text = request.get_header_value("Content-Length");
      uint64_t length = 0;
      // The length must be only decimal digits parsed into 64 bits; "-1" or "" fail to parse and
      // get 400.
      const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), length);
      // Overflow counts as too large rather than malformed, and the budget is tested before
      // trailing text, so "99999999999999999999" and "9999999x" with 9999999 over the budget both
      // get 413.
      if (failure == std::errc::result_out_of_range || (failure == std::errc() && length > budget))
        return RefuseUnread(response, 413, TooLarge(request));
      if (failure != std::errc() || end != text.data() + text.size())
        return RefuseUnread(response, 400, "Content-Length must be a number of bytes");
    }
    // The budget also bounds chunked bodies, which declare no length.
    BoundedServer::LimitBody(budget);
    // A request with neither header is marked as having no body, so nothing after its head is read
    // as one.
    if (!request.has_header("Content-Length") && !request.has_header("Transfer-Encoding")) BoundedServer::NoBody();
    // Unhandled lets httplib go on to route the request.
    return httplib::Server::HandlerResponse::Unhandled;
  });

  const auto page = [this](const httplib::Request& request, httplib::Response& response) {
    // "/" serves index.html; every other page path is looked up as given.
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
  // The pattern takes only lowercase letters, underscores and hyphens before the extension, so no
  // path with a slash or a second dot reaches the page handler.
  server.Get(R"(/[a-z_\-]+\.(html|css|js|svg))", page);

  server.Post("/api/claim", [this](const httplib::Request& request, httplib::Response& response) {
    Send(response, session_.Claim(Param(request, kClientHeader, "client")));
  });
  server.Get("/api/state", [this](const httplib::Request& request, httplib::Response& response) {
    // A missing `since` counts as 0, so the first poll is answered by any state already published.
    uint64_t since = 0;
    if (request.has_param("since")) {
      const std::string text = request.get_param_value("since");
      const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), since);
      if (failure != std::errc() || end != text.data() + text.size())
        return Refuse(response, 400, "since must be a version number, not '" + text + "'");
    }
    std::optional<uint64_t> held;
    // Without `picture` the held version stays empty and Wait never appends the picture.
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
  server.Get("/api/view", [this](const httplib::Request& request, httplib::Response& response) {
    ArtView view;
    // Each number of the view, by name: a plain decimal number.
    const auto read = [&](const char* name, double* value) {
      const std::string text = request.get_param_value(name);
      const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), *value);
      // A missing parameter reads as the empty string and is refused with its name.
      if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
        Refuse(response, 400, std::string(name) + " must be a number, not '" + text + "'");
        return false;
      }
      return true;
    };
    double width = 0, height = 0;
    if (!read("left", &view.left) || !read("top", &view.top) || !read("scale", &view.scale) ||
        !read("width", &width) || !read("height", &height))
      return;
    // The negated range test also refuses NaN, whose comparisons are all false; it runs first, so
    // the casts only see values in range. A width of 2.5 casts to 2, differs, and is refused.
    if (!(width >= 1 && width <= kMaxViewSide && height >= 1 && height <= kMaxViewSide) ||
        width != static_cast<uint32_t>(width) || height != static_cast<uint32_t>(height))
      return Refuse(response, 400, "width and height must be whole numbers of pixels, 1 to " +
                                       std::to_string(kMaxViewSide));
    view.width = static_cast<uint32_t>(width);
    view.height = static_cast<uint32_t>(height);
    Send(response, session_.View(view));
  });
  // At most nine digits keep the index below a billion, so stoll cannot overflow and the index is
  // never negative; longer paths match no route and get 404.
  server.Get(R"(/api/symbol/(\d{1,9}))", [this](const httplib::Request& request, httplib::Response& response) {
    Send(response, session_.SymbolImage(std::stoll(request.matches[1].str())));
  });
  server.Post("/api/command", [this](const httplib::Request& request, httplib::Response& response) {
    // The wire budget is twice the cap, so the decoded body is checked against the cap itself
    // here.
    if (request.body.size() > kMaxCommandBytes) return Refuse(response, 413, TooLarge(request));
    std::string error;
    const auto command = ParseCommand(request.body, &error);
    if (!command) return Refuse(response, 400, error);
    Send(response, session_.Submit(*command));
  });
  server.Post("/api/symbols", [this](const httplib::Request& request, httplib::Response& response) {
    // A chunked body's length is known once it is read.
    if (request.body.size() > kMaxUploadBytes) return Refuse(response, 413, TooLarge(request));
    // A missing name reaches the session as the empty string.
    Send(response, session_.Upload(request.get_param_value("name"), request.body));
  });
  server.Get("/api/design", [this](const httplib::Request&, httplib::Response& response) {
    Send(response, session_.SaveDesign());
  });
  server.Post("/api/design", [this](const httplib::Request& request, httplib::Response& response) {
    if (request.body.size() > kMaxUploadBytes) return Refuse(response, 413, TooLarge(request));
    Send(response, session_.OpenDesign(request.get_param_value("name"), request.body));
  });
  // Only lowercase letters match, so an unknown name reaches Export, which lists the formats it
  // knows.
  server.Get(R"(/api/export/([a-z]+))", [this](const httplib::Request& request, httplib::Response& response) {
    Send(response, session_.Export(request.matches[1].str()));
  });
  // Every refusal says why, also those httplib makes itself.
  server.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
    // A nonzero failure the bounded server recorded while reading replaces the status httplib
    // chose.
    const int failure = BoundedServer::ReadFailure();
    if (failure != 0) response.status = failure;
    // Each refusal ends its connection, as the body may be left unread.
    BoundedServer::CloseAfterReply();
    // A body already written, such as a handler's own Refuse, keeps its message; only empty
    // refusals are worded below.
    if (!response.body.empty()) return;
    switch (response.status) {
      case 413: return Refuse(response, 413, TooLarge(request));
      case 408: return Refuse(response, 408, "the request did not arrive in time");
      case 404: return Refuse(response, 404, "not found");
      case 414: return Refuse(response, 414, "the request's address is longer than 8 KiB");
      case 405: return Refuse(response, 405, "this address does not take that method");
      case 400: return Refuse(response, 400, "the request is not well-formed HTTP");
      // Any other status keeps its number with a general message.
      default: return Refuse(response, response.status, "the request cannot be answered");
    }
  });
}

}  // namespace app::dialog
