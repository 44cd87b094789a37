/*
 * Keeps which client id drives the session, under one mutex. Claim and Owns set or check the owner
 * and note when it was heard from, and poll counts keep the owner present during long polls.
 * PageGone lets the host thread learn once that the owner was replaced or timed out.
 */
#include "app/dialog/page_claim.h"

#include <utility>

namespace app::dialog {

PageClaim::PageClaim(std::chrono::milliseconds disconnectTimeout, std::function<Clock::time_point()> now)
    : timeout_(disconnectTimeout), now_(std::move(now)) {}

// With timeout 5 s and no poll waiting, an owner last seen 4 s ago is there and one seen 6 s ago
// is not.
bool PageClaim::OwnerThere() const { return polling_ > 0 || now_() - lastSeen_ <= timeout_; }

PageClaim::Result PageClaim::Claim(const std::string& client) {
  if (client.empty() || client.size() > 64) return Result::kBadClient;
  std::lock_guard lock(mutex_);
  // The owner claiming again only refreshes lastSeen_.
  if (!owner_.empty() && owner_ != client) {
    if (OwnerThere()) return Result::kInUse;
    abandoned_ = true;  // the page before it went away
  }
  owner_ = client;
  lastSeen_ = now_();
  return Result::kTaken;
}

bool PageClaim::Owns(const std::string& client) {
  std::lock_guard lock(mutex_);
  if (client.empty() || client != owner_) return false;
  lastSeen_ = now_();
  return true;
}

void PageClaim::PollStarted() {
  std::lock_guard lock(mutex_);
  ++polling_;
}

void PageClaim::PollEnded() {
  std::lock_guard lock(mutex_);
  // The timeout starts again from the poll's end.
  --polling_;
  lastSeen_ = now_();
}

bool PageClaim::PageGone() {
  std::lock_guard lock(mutex_);
  // A takeover is reported once and then forgotten.
  if (abandoned_) {
    abandoned_ = false;
    return true;
  }
  if (owner_.empty() || OwnerThere()) return false;
  // A timed-out owner is cleared, so the next Claim takes the session without marking a takeover.
  owner_.clear();
  return true;
}

void PageClaim::NoDialogOpen() {
  std::lock_guard lock(mutex_);
  abandoned_ = false;
}

}  // namespace app::dialog
