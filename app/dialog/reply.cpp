/*
 * Builds the dialog server's replies: Text fills the status, the content type and a shared,
 * immutable body, and Error and Ok are JSON shortcuts built on Text.
 */
#include "app/dialog/reply.h"

#include <nlohmann/json.hpp>

#include "app/dialog/page_state.h"
#include "sim/utf8_text.h"

namespace app::dialog {

std::shared_ptr<const std::string> SharedText(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

Reply Reply::Text(int status, std::string contentType, std::string body) {
  Reply reply;
  reply.status = status;
  reply.contentType = std::move(contentType);
  reply.body = SharedText(std::move(body));
  return reply;
}

Reply Reply::Error(int status, const std::string& message) {
  // The message is made valid UTF-8 first, and JsonText replaces any byte still invalid.
  return Text(status, "application/json", JsonText(nlohmann::json{{"error", sim::ValidUtf8(message)}}));
}

Reply Reply::Ok() { return Text(200, "application/json", R"({"ok":true})"); }

}  // namespace app::dialog
