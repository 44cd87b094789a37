// The state feed: each published state under the next version, a long poll
// answered with a newer state (at once, when one is published while it
// waits, or with the current one once its wait is over), a state that
// shows the host at work held back for its result, and the picture sent
// with the state only to a page that holds another.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dialog/state_feed.h"

namespace app::dialog {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Long enough never to end in a passing test: a poll that is not woken
// fails the test after kAnswered, well before its wait is over.
constexpr auto kLongWait = 60s;
constexpr auto kAnswered = 20s;

class StateFeedTest : public testing::Test {
 protected:
  void Publish(bool busy = false) { feed_.Publish(json{{"busy", busy}}, busy, 0); }
  static json Body(const Reply& reply) { return json::parse(*reply.body); }
  // A poll on another thread, once it waits in the feed (or has its answer).
  std::future<Reply> Polling(uint64_t since) {
    auto poll = std::async(std::launch::async, [this, since] { return feed_.Wait(since, kLongWait); });
    while (feed_.waiting() == 0 && poll.wait_for(0s) != std::future_status::ready) std::this_thread::yield();
    return poll;
  }

  StateFeed feed_{kLongWait};  // a busy state is held until the host is done
};

TEST_F(StateFeedTest, APollIsAnsweredAtOnceWithTheNewestState) {
  Publish();
  Publish();
  const json state = Body(feed_.Wait(1, kLongWait));
  EXPECT_EQ(state["version"], 2);
  EXPECT_EQ(state["finished"], false);
}

TEST_F(StateFeedTest, AWaitingPollIsWokenByANewerState) {
  Publish();
  std::future<Reply> poll = Polling(1);
  Publish();
  ASSERT_EQ(poll.wait_for(kAnswered), std::future_status::ready) << "the poll was not woken";
  EXPECT_EQ(Body(poll.get())["version"], 2);
  EXPECT_EQ(feed_.waiting(), 0);
}

TEST_F(StateFeedTest, APollWithoutNewsGetsTheCurrentStateWhenItsWaitIsOver) {
  Publish();
  const Reply reply = feed_.Wait(1, 1ms);
  EXPECT_EQ(Body(reply)["version"], 1);
  EXPECT_EQ(reply.tail, nullptr);
  EXPECT_EQ(feed_.waiting(), 0);
}

TEST_F(StateFeedTest, AStateOfTheHostAtWorkIsHeldForItsResult) {
  Publish(true);
  // The poll sees the busy state and waits in the hold for the next one.
  std::future<Reply> poll = Polling(0);
  Publish(false);
  ASSERT_EQ(poll.wait_for(kAnswered), std::future_status::ready) << "the held poll was not woken";
  const json state = Body(poll.get());
  EXPECT_EQ(state["version"], 2);
  EXPECT_EQ(state["busy"], false);
}

TEST_F(StateFeedTest, TheEndOfTheSessionEndsEveryWait) {
  Publish(true);
  feed_.Finish();
  // Neither the wait for news (since 1) nor the hold of a busy state
  // (since 0) go on.
  for (const uint64_t since : {1, 0}) {
    std::future<Reply> poll = std::async(std::launch::async, [this, since] { return feed_.Wait(since, kLongWait); });
    ASSERT_EQ(poll.wait_for(kAnswered), std::future_status::ready) << "since " << since;
    EXPECT_EQ(Body(poll.get())["version"], 1);
  }
  Publish(false);
  EXPECT_EQ(Body(feed_.Wait(0, 0ms))["finished"], true);
  EXPECT_TRUE(feed_.finished());
}

TEST_F(StateFeedTest, ThePictureFollowsTheStateOnlyForAPageHoldingAnother) {
  feed_.Publish(json{{"n", 1}}, false, 7, SharedText("<svg/>"), "image/svg+xml");
  const Reply with = feed_.Wait(0, 0ms, 6);
  ASSERT_NE(with.tail, nullptr);
  EXPECT_EQ(*with.tail, "<svg/>");
  EXPECT_EQ(with.contentType, "application/octet-stream");
  // The JSON, padded with blanks to a multiple of four bytes, then the picture.
  EXPECT_EQ(with.body->size() % 4, 0u);
  EXPECT_EQ(Body(with)["version"], 1);
  using Header = std::pair<std::string, std::string>;
  EXPECT_EQ(with.headers, (std::vector<Header>{{"X-Quillane-State-Length", std::to_string(with.body->size())},
                                               {"X-Quillane-Picture", "image/svg+xml"}}));

  const Reply without = feed_.Wait(0, 0ms, 7);
  EXPECT_EQ(without.tail, nullptr);
  EXPECT_EQ(without.contentType, "application/json");
  EXPECT_TRUE(without.headers.empty());

  // A state without a new picture keeps the one before; a new one replaces it.
  feed_.Publish(json{{"n", 2}}, false, 7);
  EXPECT_EQ(*feed_.Picture().body, "<svg/>");
  EXPECT_EQ(feed_.Picture().contentType, "image/svg+xml");
  feed_.Publish(json{{"n", 3}}, false, 8, SharedText("\x01\x02"), "application/octet-stream");
  EXPECT_EQ(*feed_.Picture().body, "\x01\x02");
  EXPECT_EQ(feed_.Wait(0, 0ms, 7).headers.back().second, "application/octet-stream");
}

// The art of a large document is asked for by view: the states never
// carry it, also while it stays, and /api/picture still gives all of it.
TEST_F(StateFeedTest, APictureSentByViewNeverFollowsTheState) {
  feed_.Publish(json{{"n", 1}}, false, 3, SharedText("compact"), "application/octet-stream", false);
  feed_.Publish(json{{"n", 2}}, false, 3);
  for (const uint64_t held : {0, 2}) {
    const Reply reply = feed_.Wait(0, 0ms, held);
    EXPECT_EQ(reply.tail, nullptr) << held;
    EXPECT_TRUE(reply.headers.empty()) << held;
    EXPECT_EQ(Body(reply)["n"], 2);
  }
  EXPECT_EQ(*feed_.Picture().body, "compact");
  // An SVG picture after it is sent with the state again.
  feed_.Publish(json{{"n", 3}}, false, 4, SharedText("<svg/>"), "image/svg+xml");
  ASSERT_NE(feed_.Wait(0, 0ms, 3).tail, nullptr);
}

}  // namespace
}  // namespace app::dialog
