// Which page drives the session. A page claims the session with an id of
// its own and sends every command under it; one page drives the session at
// a time. A page is there while it is heard from: each request it sends,
// and the long poll it waits in for the next state, however long that
// waits. A page not heard from for the disconnect timeout is gone: the
// host thread cancels the dialog it left open, and another page may claim
// the session; one that claims it while the page before is gone takes
// over, and that page's dialog is cancelled too.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

namespace app::dialog {

class PageClaim {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Result {
    kTaken,      // the client drives the session now
    kBadClient,  // the id is not 1 to 64 characters
    kInUse,      // another page that is still there drives the session
  };

  // `now` reads the clock (the steady clock but in tests).
  explicit PageClaim(std::chrono::milliseconds disconnectTimeout, std::function<Clock::time_point()> now = Clock::now);

  // --- any thread ---
  // Makes client the page that drives the session.
  Result Claim(const std::string& client);
  // Whether client drives the session; notes that it was heard from.
  bool Owns(const std::string& client);
  // A long poll for the state begins and ends: while it waits the page is
  // there, and its end is news from the page.
  void PollStarted();
  void PollEnded();

  // --- the host thread ---
  // With a dialog open: whether the page that drove the session went away
  // since the last call, taken over by another page or not heard from for
  // the timeout (the session then has no page until one claims it).
  bool PageGone();
  // With no dialog open: a page that took over starts without the dialog
  // of the page before, so there is nothing of that page to cancel.
  void NoDialogOpen();

 private:
  // Whether the page that drives the session is there; the mutex is held.
  bool OwnerThere() const;

  const std::chrono::milliseconds timeout_;
  const std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::string owner_;
  bool abandoned_ = false;  // the owner went away and another page took over
  int polling_ = 0;         // long polls waiting for news
  Clock::time_point lastSeen_;
};

}  // namespace app::dialog
