// The state the page is sent. After every change the host thread publishes
// the state (open dialogs, document summary, picture) under a new version
// number; the page asks for the state with the version it has and is
// answered when a newer one is published (long polling).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/dialog/reply.h"

namespace app::dialog {

class StateFeed {
 public:
  // A state that shows the host at work is held back for up to `busyHold`
  // while the host is at work, so that a quick change is answered once,
  // with its result.
  explicit StateFeed(std::chrono::milliseconds busyHold = std::chrono::milliseconds(150));

  // --- the host thread ---
  // Publishes the state under the next version number; its "version" and
  // "finished" are set here. `busy`: the host is at work. The picture goes
  // with the state under `pictureVersion`: `picture` is its new content
  // (SVG text, or the compact list of art) when it changed, or null when
  // the picture published before stays. A picture not `sentWithState`
  // (the art of a large document, which the page asks for by its view) is
  // never put behind the state; Picture() gives it.
  void Publish(nlohmann::json state, bool busy, uint64_t pictureVersion,
               std::shared_ptr<const std::string> picture = nullptr, std::string pictureType = "",
               bool sentWithState = true);
  // The session has ended: the states published from now on say so, and
  // a poll woken by the next one no longer waits for news.
  void Finish();
  bool finished() const;

  // --- any thread ---
  // The state as JSON once its version is above `since`, or after `wait`.
  // When the page has another picture than the state's (its version
  // differs from `pictureHeld`, if given) and it is sent with the state,
  // the picture follows the JSON in
  // the body: the JSON is padded with blanks to a multiple of four bytes,
  // its length is in the header X-Quillane-State-Length, the picture's
  // type in X-Quillane-Picture.
  Reply Wait(uint64_t since, std::chrono::milliseconds wait, std::optional<uint64_t> pictureHeld = std::nullopt);
  // The picture of the last published state.
  Reply Picture() const;
  // The polls waiting now.
  int waiting() const;

 private:
  const std::chrono::milliseconds busyHold_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // a new state for the polls waiting on one
  bool finished_ = false;
  int waiting_ = 0;
  uint64_t version_ = 0;
  std::shared_ptr<const std::string> state_;
  std::shared_ptr<const std::string> picture_;
  std::string pictureType_;
  uint64_t pictureVersion_ = 0;
  bool pictureWithState_ = true;
  bool busy_ = false;
};

}  // namespace app::dialog
