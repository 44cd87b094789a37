// Which page drives the dialog session, on a clock the test moves: a page
// is there while it is heard from or waits in a long poll, and gone once
// it has been silent for longer than the disconnect timeout.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/dialog/page_claim.h"

namespace app::dialog {
namespace {

using namespace std::chrono_literals;
using Result = PageClaim::Result;

class PageClaimTest : public testing::Test {
 protected:
  PageClaim::Clock::time_point now_ = PageClaim::Clock::time_point{} + 24h;
  PageClaim claim_{10s, [this] { return now_; }};
};

TEST_F(PageClaimTest, AnotherPageTakesOverOnlyOnceTheOwnerIsSilentPastTheTimeout) {
  ASSERT_EQ(claim_.Claim("a"), Result::kTaken);
  now_ += 9s;
  EXPECT_TRUE(claim_.Owns("a"));  // heard from: the timeout starts again
  now_ += 10s;
  EXPECT_EQ(claim_.Claim("b"), Result::kInUse);
  EXPECT_FALSE(claim_.Owns("b"));
  EXPECT_FALSE(claim_.PageGone());
  now_ += 1ms;
  EXPECT_EQ(claim_.Claim("b"), Result::kTaken);
  EXPECT_FALSE(claim_.Owns("a"));
  EXPECT_TRUE(claim_.Owns("b"));
  // The dialog the page before left open is cancelled, once.
  EXPECT_TRUE(claim_.PageGone());
  EXPECT_FALSE(claim_.PageGone());
}

TEST_F(PageClaimTest, ASilentOwnerIsGoneAndTheSessionIsFree) {
  ASSERT_EQ(claim_.Claim("a"), Result::kTaken);
  now_ += 10s;
  EXPECT_FALSE(claim_.PageGone());  // not past the timeout yet
  now_ += 1ms;
  EXPECT_TRUE(claim_.PageGone());
  EXPECT_FALSE(claim_.PageGone());
  EXPECT_FALSE(claim_.Owns("a"));
  // A page claiming the free session cancels nothing of the page before.
  EXPECT_EQ(claim_.Claim("b"), Result::kTaken);
  EXPECT_FALSE(claim_.PageGone());
}

TEST_F(PageClaimTest, APageWaitingInALongPollIsThereHoweverLongItWaits) {
  ASSERT_EQ(claim_.Claim("a"), Result::kTaken);
  claim_.PollStarted();
  now_ += 1h;
  EXPECT_FALSE(claim_.PageGone());
  EXPECT_EQ(claim_.Claim("b"), Result::kInUse);
  claim_.PollEnded();  // the answer reaches the page: it was heard from now
  now_ += 10s;
  EXPECT_FALSE(claim_.PageGone());
  now_ += 1ms;
  EXPECT_TRUE(claim_.PageGone());
}

TEST_F(PageClaimTest, ATakeOverWithNoDialogOpenCancelsNothingLater) {
  ASSERT_EQ(claim_.Claim("a"), Result::kTaken);
  now_ += 11s;
  ASSERT_EQ(claim_.Claim("b"), Result::kTaken);
  claim_.NoDialogOpen();
  // A dialog the new page opens afterwards is its own.
  EXPECT_FALSE(claim_.PageGone());
  EXPECT_TRUE(claim_.Owns("b"));
}

TEST_F(PageClaimTest, ClientIdsAreOneToSixtyFourCharacters) {
  EXPECT_FALSE(claim_.Owns(""));  // no owner yet: an empty id is nobody
  EXPECT_EQ(claim_.Claim(""), Result::kBadClient);
  EXPECT_EQ(claim_.Claim(std::string(65, 'x')), Result::kBadClient);
  EXPECT_FALSE(claim_.Owns(""));
  EXPECT_EQ(claim_.Claim(std::string(64, 'x')), Result::kTaken);
  // The same page claims again (a reload) while it is there.
  EXPECT_EQ(claim_.Claim(std::string(64, 'x')), Result::kTaken);
  EXPECT_FALSE(claim_.PageGone());
}

}  // namespace
}  // namespace app::dialog
