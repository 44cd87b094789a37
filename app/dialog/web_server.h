// The HTTP server of "quillane dialog": the page's files from memory and the
// session's API, on 127.0.0.1 only. Every request must carry the run's
// token (query parameter "token" or header X-Quillane-Token) and a Host
// header naming 127.0.0.1 or localhost with the server's port; anything
// else is refused with 403 before it reaches a handler.
//
//   GET  /?token=T                 the page (index.html, and its style and modules)
//   POST /api/claim                the page asks to drive the session (header X-Quillane-Client)
//   GET  /api/state?since=V&picture=P  the state once newer than version V (long polling),
//                                  followed by the picture when the page holds another than P
//                                  (a canvas picture of more than 20 000 art comes by view)
//   GET  /api/picture              the document's picture (SVG, or the compact art list)
//   GET  /api/view?left=X&top=Y&scale=S&width=W&height=H
//                                  the art of a canvas picture as a view shows it: W x H
//                                  pixels, S per point, from the page point (X, Y) down
//   GET  /api/symbol/N             symbol N as an SVG image
//   POST /api/command              a user action or a menu command (JSON)
//   POST /api/symbols?name=F.svg   adds an SVG file as a symbol (the body is the file)
//   GET  /api/export/FORMAT        the document in a format of the output table (svg, png,
//                                  pdf, json), as `quillane render` writes it
//
// Every /api request but the claim must come from the page that drives the
// session (header X-Quillane-Client, or query parameter "client").
//
// What the server reads is bounded before it knows who is asking (see
// bounded_server.h): heads of at most 100 lines of 8 KiB, a deadline for
// every request, slow senders dropped. Bodies are capped while they are
// read, chunked ones too (a command 64 KiB, an upload 4 MiB); compressed
// bodies are refused (415), never inflated.
#pragma once

#include <memory>
#include <string>

#include "app/dialog/bounded_server.h"
#include "app/dialog/web_session.h"

namespace app::dialog {

class WebServer {
 public:
  WebServer(WebSession& session, std::string token, ServerLimits limits = {});
  ~WebServer();

  // Binds to 127.0.0.1 on port (0: a free one). The port, or -1 with the
  // reason in *error.
  int Bind(int port, std::string* error);
  // Serves until Stop.
  void Listen();
  void Stop();

  // How long a state request waits for news.
  static constexpr int kLongPollMilliseconds = 2000;

 private:
  void Route();

  WebSession& session_;
  std::string token_;
  int port_ = -1;
  std::unique_ptr<BoundedServer> server_;
};

}  // namespace app::dialog
