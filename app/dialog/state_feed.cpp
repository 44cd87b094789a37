/*
 * Lets the host thread hand each new page state to the request threads that poll for it. Publish
 * stores the state as a shared JSON text under the next version, with the picture it goes with,
 * and wakes every waiting poll. Wait blocks a request until the version passes the one the page
 * has, then answers that shared text, with the picture appended when the page holds another. Every
 * field is read and written under one mutex, so the host thread and the request threads never see
 * half a change.
 */
#include "app/dialog/state_feed.h"

#include <utility>

#include "app/dialog/page_state.h"

namespace app::dialog {

StateFeed::StateFeed(std::chrono::milliseconds busyHold)
    : busyHold_(busyHold), state_(SharedText("{}")), picture_(SharedText("")) {}

void StateFeed::Publish(nlohmann::json state, bool busy, uint64_t pictureVersion,
                        std::shared_ptr<const std::string> picture, std::string pictureType,
                        bool sentWithState) {
  std::lock_guard lock(mutex_);
  ++version_;
  // The version and "finished" go into the JSON here, under the lock, so the version the page
  // reads back is always the one Wait compares with `since`.
  state["version"] = version_;
  state["finished"] = finished_;
  state_ = SharedText(JsonText(state));
  if (picture) {
    picture_ = std::move(picture);
    pictureType_ = std::move(pictureType);
    pictureWithState_ = sentWithState;
  }
  pictureVersion_ = pictureVersion;
  busy_ = busy;
  changed_.notify_all();
}

void StateFeed::Finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
}

bool StateFeed::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

Reply StateFeed::Wait(uint64_t since, std::chrono::milliseconds wait, std::optional<uint64_t> pictureHeld) {
  std::unique_lock lock(mutex_);
  ++waiting_;
  changed_.wait_for(lock, wait, [&] { return version_ > since || finished_; });
  // With busyHold 150 ms, a busy state at version 5 answers a poll since 4 only once the host is
  // idle again, or after 150 ms.
  if (busy_ && version_ > since) changed_.wait_for(lock, busyHold_, [&] { return !busy_ || finished_; });
  --waiting_;
  Reply reply;
  reply.body = state_;
  if (pictureHeld && *pictureHeld != pictureVersion_ && pictureWithState_) {
    std::string padded = *state_;
    // A JSON of 10 bytes gets (4 - 10 % 4) % 4 = 2 blanks and becomes 12; one of 12 bytes gets
    // none.
    padded.append((4 - padded.size() % 4) % 4, ' ');
    reply.headers.emplace_back("X-Quillane-State-Length", std::to_string(padded.size()));
    reply.headers.emplace_back("X-Quillane-Picture", pictureType_.empty() ? "image/svg+xml" : pictureType_);
    reply.body = SharedText(std::move(padded));
    reply.tail = picture_;
    reply.contentType = "application/octet-stream";
  }
  return reply;
}

Reply StateFeed::Picture() const {
  std::lock_guard lock(mutex_);
  Reply reply;
  reply.contentType = pictureType_.empty() ? "image/svg+xml" : pictureType_;
  reply.body = picture_;
  return reply;
}

int StateFeed::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

}  // namespace app::dialog
