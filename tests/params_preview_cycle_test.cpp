// The parameter dialog's live preview, played end to end: the real module in
// the stand-in host, the user played by a step driver.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "sim/stored_record.h"
#include "sim/export_json.h"
#include "tests/support/session.h"
#include "tests/support/step_driver.h"

namespace {

using test::Session;
using test::StepDriver;

// Item numbers that the step driver addresses in the parameter dialog. OK and Cancel close it,
// item 3 is the Preview check box, item 4 the Symbols field and item 40 the Shuffle button.
constexpr int32_t kOk = 1, kCancel = 2, kPreview = 3, kSymbols = 4, kShuffle = 40;
// Item 50 is the page popup (selecting 2 writes 2 into slot 6), 52 is the preset popup and 11 is
// the field the tests call jitter X.
constexpr int32_t kPagePopup = 50, kPresetPopup = 52, kJitterX = 11;

// Writes the whole document as JSON, so two document states can be compared as strings: equal
// strings mean equal documents in every exported detail.
std::string DocumentJson(sim::Host& host) {
  std::ostringstream out;
  sim::WriteJson(host.document(), out);
  return out.str();
}

// Counts the live art in the document, including art left by earlier uses, which the tests read as
// the number of generated instances.
size_t Instances(sim::Host& host) { return host.document().liveArtCount(); }

// Each test gets a fresh session started with the startup command, with the member driver
// answering the dialogs the host opens. Each test queues its steps on the driver before calling
// Filter.
class PreviewCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.Run("startup\n");
    session.host().dialogs().SetDriver(&driver);
  }
  // Members are destroyed in reverse order, so the driver goes before the session. Clearing the
  // pointer here keeps the host from holding the driver past its lifetime.
  void TearDown() override { session.host().dialogs().SetDriver(nullptr); }

  // Chooses the filter: the get-parameters message, then the go message.
  std::string Filter() { return session.Run("filter\n"); }
  int64_t Undos() { return session.host().CallCount(sim::Op::UndoChanges); }

  Session session;
  StepDriver driver;
};

// Traced: the dialog opens with the default 10 symbols and previews 10 instances. Setting 5 and
// then 3 leaves 5 and then 3, not 15 and 18, so each preview takes the earlier one away. Shuffle
// keeps the count at 3.
TEST_F(PreviewCycleTest, OpeningPreviewsAndEveryChangeReplacesThePreview) {
  std::vector<size_t> seen;
  const auto count = [&](const sim::DialogModel&, sim::Host& host) { seen.push_back(Instances(host)); };
  driver.Inspect(count).Set(kSymbols, 5).Inspect(count).Set(kSymbols, 3).Inspect(count).Click(kShuffle).Inspect(count);
  Filter();
  EXPECT_EQ(seen, (std::vector<size_t>{10, 5, 3, 3}));
  // OK with Preview on keeps the last preview; the go message adds nothing.
  EXPECT_EQ(Instances(session.host()), 3u);
}

// Before any edit, the opening preview has redrawn the document once. One edit of the Symbols
// field adds exactly one more redraw.
TEST_F(PreviewCycleTest, PreviewsRedrawTheDocumentWhileTheDialogIsUp) {
  int64_t before = -1, after = -1;
  driver.Inspect([&](const sim::DialogModel&, sim::Host& host) { before = host.CallCount(sim::Op::RedrawDocument); })
      .Set(kSymbols, 4)
      .Inspect([&](const sim::DialogModel&, sim::Host& host) { after = host.CallCount(sim::Op::RedrawDocument); });
  Filter();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 2);
}

// Jitter and Shuffle make the preview depend on random draws. The snapshot from the last step can
// equal the document after OK only if the go message keeps that art rather than generating anew.
TEST_F(PreviewCycleTest, OkKeepsExactlyTheInstancesOfTheLastPreview) {
  std::string lastPreview;
  driver.Set(kJitterX, 40).Click(kShuffle).Inspect([&](const sim::DialogModel&, sim::Host& host) {
    lastPreview = DocumentJson(host);
  });
  const std::string output = Filter();
  // In the transcript, a line starting with > is a message sent to the module and a line starting
  // with < is its answer. Here the filter caller's go selector was sent and answered 0.
  EXPECT_NE(output.find("> \"AI Filter\" \"AI Go\"\n< 0\n"), std::string::npos) << output;
  EXPECT_EQ(DocumentJson(session.host()), lastPreview);
  // Slot 61, which the parameter table names previewPresent, is back at 0 once OK has dealt with
  // the preview.
  EXPECT_EQ(sim::StoredRecord(session.host()).slot[61].i, 0);
}

// With Preview unticked at 6 symbols, the art of that last preview stays. The later change to 4
// neither previews nor calls UndoChanges, and OK then replaces the 6 with one row of 4.
TEST_F(PreviewCycleTest, PreviewOffLeavesTheLastPreviewAndOkGeneratesOnce) {
  size_t whileOff = 0;
  int64_t undosWhileOff = 0;
  driver.Set(kSymbols, 6).Tick(kPreview, false).Inspect([&](const sim::DialogModel&, sim::Host& host) {
    whileOff = Instances(host);
    undosWhileOff = host.CallCount(sim::Op::UndoChanges);
  }).Set(kSymbols, 4).Inspect([&](const sim::DialogModel&, sim::Host& host) {
    // No preview: the art of the 6-slot preview is still there.
    EXPECT_EQ(Instances(host), 6u);
    // An unchanged undo count shows that no preview ran for the edit to 4.
    EXPECT_EQ(host.CallCount(sim::Op::UndoChanges), undosWhileOff);
  });
  Filter();
  EXPECT_EQ(whileOff, 6u);
  // Slot 0 is the preview flag, so the untick was stored in the record.
  EXPECT_EQ(sim::StoredRecord(session.host()).slot[0].i, 0);
  // The go message took the preview away and made the 4-slot row once.
  EXPECT_EQ(Instances(session.host()), 4u);
}

// An earlier use leaves 7 instances. The driver then changes the symbols, the preset, the page and
// the rows, previewing each time, and then cancels.
TEST_F(PreviewCycleTest, CancelLeavesTheDocumentAndTheBlockAsTheyWere) {
  // Art of an earlier use, which no later use may take away.
  session.Run("param symbols 7\ngo\n");
  const std::string documentBefore = DocumentJson(session.host());
  ParamBlock blockBefore;
  // A byte copy is needed because StoredRecord gives a reference to the live record, which the
  // dialog keeps writing.
  std::memcpy(&blockBefore, &sim::StoredRecord(session.host()), sizeof blockBefore);

  driver.Set(kSymbols, 12).Select(kPresetPopup, 16).Select(kPagePopup, 2).Set(kSymbols, 30)
      .Inspect([&](const sim::DialogModel&, sim::Host& host) { EXPECT_GT(Instances(host), 7u); })
      .Click(kCancel);
  const std::string output = Filter();
  // Cancel answers with the STOP text, sends no go message and shows no error dialog.
  EXPECT_NE(output.find("< \"STOP\"\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("AI Go"), std::string::npos) << output;
  EXPECT_EQ(output.find("Error Dialog"), std::string::npos) << output;

  // Only the 7 earlier instances remain: every preview was taken away, and none of the earlier art
  // went with it.
  EXPECT_EQ(DocumentJson(session.host()), documentBefore);
  const ParamBlock& after = sim::StoredRecord(session.host());
  for (int slot = 0; slot < kParamSlotCount; ++slot) {
    // Slot 61 is checked on its own against 0 below, instead of against its earlier value.
    if (slot == 61) continue;
    EXPECT_EQ(after.slot[slot].i, blockBefore.slot[slot].i) << "slot " << slot;
  }
  EXPECT_EQ(after.slot[61].i, 0);
}

// Switching to page 2 changes only slot 6 and calls no UndoChanges, so no preview runs. The
// Symbols field is rebound to the page-2 slot and its range.
TEST_F(PreviewCycleTest, PageSwitchWritesOnlyThePageAndRunsNoPreview) {
  ParamBlock before;
  int64_t undos = -1;
  sim::DialogItem symbols;
  driver.Inspect([&](const sim::DialogModel&, sim::Host& host) {
    std::memcpy(&before, &sim::StoredRecord(host), sizeof before);
    undos = host.CallCount(sim::Op::UndoChanges);
  }).Select(kPagePopup, 2).Inspect([&](const sim::DialogModel& dialog, sim::Host& host) {
    const ParamBlock& now = sim::StoredRecord(host);
    for (int slot = 0; slot < kParamSlotCount; ++slot)
      EXPECT_EQ(now.slot[slot].i, slot == 6 ? 2 : before.slot[slot].i) << "slot " << slot;
    EXPECT_EQ(host.CallCount(sim::Op::UndoChanges), undos);
    // The "Symbols" field now shows the rows (page 2) with its page-2 range.
    const sim::DialogItem* item = dialog.Item(kSymbols);
    // 1 is the page-2 default held in slot 3.
    EXPECT_EQ(item->value, 1);
    EXPECT_EQ(item->minValue, 1);
    EXPECT_EQ(item->maxValue, 200);
    EXPECT_EQ(dialog.Item(kJitterX)->maxValue, 1000);
  }).Set(kSymbols, 3);
  Filter();
  // The edit on page 2 went to the rows: three rows of ten.
  EXPECT_EQ(sim::StoredRecord(session.host()).slot[3].i, 3);
  // Slot 1, the page-0 symbols, keeps its default of 10 because the page-2 edit never touches it.
  EXPECT_EQ(sim::StoredRecord(session.host()).slot[1].i, 10);
  EXPECT_EQ(Instances(session.host()), 30u);
}

TEST_F(PreviewCycleTest, TheDialogOpensWhereTheUserLeftIt) {
  // A bounds action moves the dialog to left 30, top 40, right 400, bottom 450 before OK. The
  // record keeps these in slots 68 to 71 and sets slot 72 to 1 as the valid flag.
  driver.Do({sim::UserAction::Kind::kBounds, 0, 0, DialogRect{30, 40, 400, 450}}).Click(kOk);
  Filter();
  const ParamBlock& block = sim::StoredRecord(session.host());
  EXPECT_EQ(block.slot[72].i, 1);
  EXPECT_EQ((std::vector<int32_t>{block.slot[68].i, block.slot[69].i, block.slot[70].i, block.slot[71].i}),
            (std::vector<int32_t>{30, 40, 400, 450}));

  // The member driver's steps are spent, so a new driver only reads the bounds the second dialog
  // opens with. TearDown later clears the host's pointer to it.
  StepDriver again;
  DialogRect opened{};
  again.Inspect([&](const sim::DialogModel& dialog, sim::Host&) { opened = dialog.bounds; });
  session.host().dialogs().SetDriver(&again);
  Filter();
  EXPECT_EQ((std::vector<int32_t>{opened.left, opened.top, opened.right, opened.bottom}),
            (std::vector<int32_t>{30, 40, 400, 450}));
}

// Slot 72 defaults to 0, so the first opening uses the default size of 340 by 370. Only the size
// is checked, not the position.
TEST_F(PreviewCycleTest, FirstOpeningWithoutRememberedBoundsUsesTheDefaultPlaceAndSize) {
  DialogRect opened{};
  driver.Inspect([&](const sim::DialogModel& dialog, sim::Host&) { opened = dialog.bounds; });
  Filter();
  EXPECT_EQ(opened.right - opened.left, 340);
  EXPECT_EQ(opened.bottom - opened.top, 370);
}

TEST_F(PreviewCycleTest, RepeatedFilterNeverTakesAwayAnEarlierResult) {
  Filter();  // ten instances, kept
  // With the driver removed, the repeated go adds a second set of 10 beside the first, giving 20.
  // The earlier result stays.
  session.host().dialogs().SetDriver(nullptr);
  session.Run("go\n");  // the host repeats the filter: ten more
  EXPECT_EQ(Instances(session.host()), 20u);
}

// Scripted user commands queue the actions before filter runs: entry 16 of the preset popup, Two
// rows/reflected, then a click on OK, giving 2 rows of 10.
TEST(PresetSession, TwoRowsReflectedThroughTheScriptedUser) {
  Session session;
  const std::string output = session.Run(
      "startup\nuser select 52 16\nuser click 1\nfilter\n");
  EXPECT_NE(output.find("! dialog \"Zorv_Quillane\" opened\n"), std::string::npos) << output;
  EXPECT_NE(output.find("! dialog \"Zorv_Quillane\" closed with 1\n"), std::string::npos) << output;
  std::vector<sim::Art> art;
  // The loop's k < 10 split relies on ForEachArt visiting the first row's ten instances first.
  session.host().document().ForEachArt([&](uint32_t, uint32_t, const sim::Art& a) { art.push_back(a); });
  ASSERT_EQ(art.size(), 20u);
  // The first row is unturned (a and d of 1) at ty 100. The second row has a and d of -1 at ty
  // 120.
  for (size_t k = 0; k < 20; ++k) {
    const RealMatrix& m = art[k].matrix;
    const float turn = k < 10 ? 1.0f : -1.0f;  // the second row is turned by 180 degrees
    EXPECT_NEAR(m.a, turn, 1e-6) << k;
    EXPECT_NEAR(m.d, turn, 1e-6) << k;
    EXPECT_NEAR(m.ty, k < 10 ? 100.0f : 120.0f, 1e-4) << k;
  }
}

TEST(PresetSession, CancelledDialogAnswersStopWithoutErrorAndLeavesNoArt) {
  Session session;
  // Symbols is set to 7 and then Cancel is clicked. The module answers STOP, shows no error, and
  // the fresh document stays empty.
  const std::string output = session.Run("startup\nuser set 4 7\nuser click 2\nfilter\n");
  EXPECT_NE(output.find("< \"STOP\"\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("Error Dialog"), std::string::npos) << output;
  EXPECT_EQ(session.host().document().liveArtCount(), 0u);
}

TEST(PresetSession, QueuedActionsThatRunOutPressTheDefaultButton) {
  Session session;
  // Only one action is queued. Once it is spent, the dialog presses item 1 (OK), so the 3 symbols
  // that were set get generated.
  const std::string output = session.Run("startup\nuser set 4 3\nfilter\n");
  EXPECT_NE(output.find("! dialog \"Zorv_Quillane\": no more user actions, pressing item 1\n"
                        "! dialog \"Zorv_Quillane\" closed with 1\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(session.host().document().liveArtCount(), 3u);
}

}  // namespace
