// An answer of the dialog server to a request, as the session makes it on
// any thread; the server sends it as it is.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace app::dialog {

// An answer to a request: HTTP status, content type, body.
struct Reply {
  int status = 200;
  std::string contentType = "application/json";
  std::shared_ptr<const std::string> body;
  std::string fileName;  // set: sent as a download under this name
  // Sent after the body: the picture that goes with a state.
  std::shared_ptr<const std::string> tail;
  std::vector<std::pair<std::string, std::string>> headers;

  static Reply Text(int status, std::string contentType, std::string body);
  // {"error": message}
  static Reply Error(int status, const std::string& message);
  // 200 {"ok":true}
  static Reply Ok();
};

// Text shared by every reply that sends it.
std::shared_ptr<const std::string> SharedText(std::string text);

}  // namespace app::dialog
