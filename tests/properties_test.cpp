// Properties of the parameter dialog and the module's life, checked over
// many seeded random sequences of user actions:
//   - Cancel leaves the document and the stored record byte for byte as
//     they were before the dialog opened;
//   - OK leaves exactly the art that a lone go message makes on the
//     resulting record, as the first use of a fresh host, when the random
//     source gives it the same draws;
//   - unloading, reloading and using the filter, over and over, leaves
//     nothing behind.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "record/param_block.h"
#include "sim/export_json.h"
#include "sim/host.h"
#include "sim/stored_record.h"

namespace {

using sim::Host;
using sim::Op;
using sim::UserAction;

// Every run stays small whatever the actions ask for.
constexpr size_t kArtLimit = 20000;

struct Fixture {
  std::ostringstream out;
  Host host{out};
  Fixture() {
    std::string error;
    if (!host.LoadModule(QUILLANE_MODULE_PATH, &error)) ADD_FAILURE() << error;
    host.document().SetArtLimit(kArtLimit);
    EXPECT_EQ(host.Startup(), kNoError);
  }
};

std::string JsonOf(const sim::Document& document) {
  std::ostringstream out;
  sim::WriteJson(document, out);
  return out.str();
}

// Up to 30 random actions in the parameter dialog: values typed into every
// value item (within and beyond their ranges, counts kept small), popups,
// check boxes and "Shuffle".
std::vector<UserAction> RandomActions(std::mt19937& random) {
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<UserAction> actions(static_cast<size_t>(pick(0, 30)));
  for (UserAction& action : actions) {
    switch (pick(0, 6)) {
      case 0:  // a count: symbols, layers, pulse
        action = {UserAction::Kind::kSet, std::vector<int32_t>{4, 16, 19}[static_cast<size_t>(pick(0, 2))],
                  double(pick(-2, 8))};
        break;
      case 1:
      case 2:  // a float value item
        action = {UserAction::Kind::kSet, std::vector<int32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17,
                                                               18}[static_cast<size_t>(pick(0, 12))],
                  std::uniform_real_distribution<double>(-400, 400)(random)};
        break;
      case 3:  // page, fill mode or preset
        action = {UserAction::Kind::kSelect, 50 + pick(0, 2), 0};
        action.value = pick(0, action.item == 50 ? 2 : action.item == 51 ? 10 : 17);
        break;
      case 4:
      case 5:
        action = {UserAction::Kind::kCheck, std::vector<int32_t>{3, 30, 31, 32, 33, 34}[static_cast<size_t>(pick(0, 5))],
                  double(pick(0, 1))};
        break;
      default:
        action = {UserAction::Kind::kClick, 40, 0};  // Shuffle
        break;
    }
  }
  return actions;
}

// Plays the actions, then presses the closing button, in the parameter
// dialog. Keeps, for each generator run it sees start, how many random
// draws the host had given before it.
class RecordingUser : public sim::DialogDriver {
 public:
  RecordingUser(Host& host, std::vector<UserAction> actions, int32_t closeWith)
      : host_(host), actions_(std::move(actions)) {
    actions_.push_back({UserAction::Kind::kClick, closeWith, 0});
    Mark();
  }
  std::optional<UserAction> Next(const sim::DialogModel&, Host&) override {
    Mark();
    if (next_ >= actions_.size()) return std::nullopt;
    return actions_[next_++];
  }
  // Called between messages too: a generator run began since the last mark
  // when the undo that starts every run was called.
  void Mark() {
    const int64_t undos = host_.CallCount(Op::UndoChanges);
    const int64_t draws = host_.CallCount(Op::FloatRnd);
    if (undos > undos_) lastRunDraws_ = draws_;
    undos_ = undos;
    draws_ = draws;
  }
  int64_t lastRunDraws() const { return lastRunDraws_; }

 private:
  Host& host_;
  std::vector<UserAction> actions_;
  size_t next_ = 0;
  int64_t undos_ = 0, draws_ = 0, lastRunDraws_ = -1;
};

TEST(DialogProperties, CancelAfterAnyActionsLeavesDocumentAndRecordAsTheyWere) {
  Fixture f;
  Host& host = f.host;
  sim::StoredRecord(host);
  host.Go();  // the user's art from an earlier use
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    std::mt19937 random(seed);
    host.random().Seed(seed);
    const std::string document = JsonOf(host.document());
    std::vector<char> record(sizeof(ParamBlock));
    std::memcpy(record.data(), &sim::StoredRecord(host), sizeof(ParamBlock));

    RecordingUser user(host, RandomActions(random), 2);
    host.dialogs().SetDriver(&user);
    ASSERT_EQ(host.Filter(), kCancelled) << "seed " << seed;
    host.dialogs().SetDriver(nullptr);
    ASSERT_EQ(JsonOf(host.document()), document) << "seed " << seed;
    ASSERT_EQ(std::memcmp(record.data(), &sim::StoredRecord(host), sizeof(ParamBlock)), 0) << "seed " << seed;
  }
  EXPECT_EQ(host.Shutdown(), kNoError);
  EXPECT_TRUE(host.Leftovers().empty());
}

TEST(DialogProperties, OkLeavesTheArtALoneGoMakesOnTheResultingRecord) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    ParamBlock record;
    std::string art;
    Status status;
    int64_t draws;
    {
      Fixture dialog;
      dialog.host.random().Seed(seed);
      RecordingUser user(dialog.host, RandomActions(random), 1);
      dialog.host.dialogs().SetDriver(&user);
      ASSERT_EQ(dialog.host.Send(kAIFilterCaller, kAIFilterGetParametersSelector), kNoError) << "seed " << seed;
      user.Mark();
      status = dialog.host.Go();
      user.Mark();
      draws = user.lastRunDraws();
      ASSERT_GE(draws, 0) << "seed " << seed << ": no generator run";
      std::memcpy(&record, &sim::StoredRecord(dialog.host), sizeof record);
      art = JsonOf(dialog.host.document());
      dialog.host.dialogs().SetDriver(nullptr);
      EXPECT_EQ(dialog.host.Shutdown(), kNoError);
    }

    // A fresh host, the resulting record, the same draws: a lone go.
    Fixture lone;
    std::memcpy(&sim::StoredRecord(lone.host), &record, sizeof record);
    lone.host.random().Seed(seed);
    for (int64_t i = 0; i < draws; ++i) lone.host.random().Next();
    ASSERT_EQ(lone.host.Go(), status) << "seed " << seed;
    ASSERT_EQ(JsonOf(lone.host.document()), art) << "seed " << seed;
    EXPECT_EQ(lone.host.Shutdown(), kNoError);
  }
}

TEST(ModuleLifeProperties, UnloadReloadAndFilterHundredTimesLeaveNothingBehind) {
  Fixture f;
  Host& host = f.host;
  for (int cycle = 0; cycle < 100; ++cycle) {
    ASSERT_EQ(host.Unload(), kNoError);
    ASSERT_FALSE(host.module().loaded());
    ASSERT_EQ(host.Reload(), kNoError);
    ASSERT_EQ(host.Filter(), kNoError) << "cycle " << cycle;  // the dialog closes with OK
    // Between uses the plug-in holds its globals block and nothing else.
    const auto left = host.Leftovers();
    ASSERT_EQ(left.size(), 1u) << "cycle " << cycle << ": " << left.back();
    ASSERT_EQ(left.front().rfind("block \"globals\"", 0), 0u) << left.front();
  }
  // One block and one parameter record for the whole session.
  EXPECT_EQ(host.CallCount(Op::AllocateBlock), 1);
  EXPECT_EQ(host.CallCount(Op::NewHandle), 1);
  EXPECT_EQ(host.CallCount(Op::AcquireSuite), host.CallCount(Op::ReleaseSuite));
  EXPECT_EQ(host.Shutdown(), kNoError);
  EXPECT_TRUE(host.Leftovers().empty());
  EXPECT_EQ(host.CallCount(Op::AcquireSuite), host.CallCount(Op::ReleaseSuite));
}

}  // namespace
