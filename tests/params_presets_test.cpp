// The presets popup: the reset, each preset's own changes and what the
// dialog shows afterwards, on the stand-in host.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/params/params_dialog.h"
#include "plugin/params/presets.h"
#include "tests/support/params_dialog_session.h"

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using sim::Op;

// Build a slot holding its int or float member, so each table row shows the type it writes.
ParamSlot I(int32_t value) { return ParamSlot{.i = value}; }
ParamSlot F(float value) { return ParamSlot{.f = value}; }

// A slot index and the value a preset writes there after the reset.
struct SlotValue {
  int32_t slot;
  ParamSlot value;
};

// A preset id (its entry index in the presets popup) and its changes. An empty list means the
// reset alone.
struct PresetCase {
  int32_t id;
  std::vector<SlotValue> changes;
};

// Rows for ids 0 to 17, one per presets-popup entry. Preset 6 writes every kept slot, so it also
// puts back what the reset keeps.
const std::vector<PresetCase> kPresetCases = {
    {0, {}},
    {1, {{7, F(90.0f)}}},
    {2, {{7, F(90.0f)}, {13, I(4)}}},
    {3, {{46, F(90.0f)}}},
    {4, {{37, F(50.0f)}}},
    {5, {{23, F(5.0f)}, {4, I(10)}}},
    {6,
     {{1, I(10)},
      {2, I(0)},
      {28, F(100.0f)},
      {29, F(100.0f)},
      {31, F(0.0f)},
      {32, F(0.0f)},
      {49, I(0)},
      {50, I(0)},
      {52, I(1)},
      {53, I(0)}}},
    {7, {{29, F(90.0f)}, {4, I(10)}}},
    {8, {{26, F(1.0f)}, {4, I(10)}}},
    {9, {{49, I(1)}, {4, I(10)}}},
    {10, {{14, I(1)}, {7, F(90.0f)}, {4, I(10)}}},
    {11, {{14, I(1)}, {10, F(-10.0f)}, {4, I(10)}}},
    {12, {{3, I(10)}}},
    {13, {{3, I(10)}, {24, F(10.0f)}}},
    {14, {{3, I(10)}, {30, F(90.0f)}}},
    {15, {{3, I(2)}}},
    {16, {{3, I(2)}, {33, F(180.0f)}}},
    {17, {{57, I(1)}}},
};

// The slots below 58 that the reset keeps: the user's page 0 and page 1
// symbols, setupScale, setupAngle, randomSymbols and orderedSymbols.
constexpr int32_t kKeptByReset[] = {1, 2, 28, 29, 31, 32, 49, 50, 52, 53};

// A linear search over the ten kept slots.
bool KeptByReset(int32_t slot) {
  for (int32_t kept : kKeptByReset) {
    if (kept == slot) return true;
  }
  return false;
}

// The record after choosing preset `id` from `start` and the read-back
// that follows: every slot below 58 but the kept ones back to its default,
// the preset's changes, slot 58 = id, Preview on with its preview flag set.
ParamBlock ExpectedAfterPreset(const ParamBlock& start, const PresetCase& preset) {
  // Defaults built without a plugin reference.
  const ParamBlock defaults = FreshDefaults(nullptr);
  ParamBlock want = start;
  // The loop stops before the preset slot; slots from there up keep their start values unless set
  // below.
  for (int32_t slot = 0; slot < kSlotPreset; ++slot) {
    if (!KeptByReset(slot)) want.slot[slot] = defaults.slot[slot];
  }
  // Changes are applied after the reset, so a change to a kept slot, as in preset 6, wins over the
  // kept value.
  for (const SlotValue& change : preset.changes) want.slot[change.slot] = change.value;
  want.slot[kSlotPreset].i = preset.id;
  // The read-back clears the go flag and sets the preview flag, since choosing a preset turns
  // Preview on.
  want.slot[kSlotRunFromGo].i = 0;
  want.slot[kSlotPreviewPresent].i = 1;
  return want;
}

using ParamsPresetsTest = ParamsDialogTest;

// Each preset chosen from a record whose every value was edited, shown on
// page 2 with Preview off.
TEST_F(ParamsPresetsTest, EachPresetResetsAndAppliesItsChanges) {
  // Each preset runs on its own session, starting from a page-2 block with every value edited.
  for (const PresetCase& preset : kPresetCases) {
    SCOPED_TRACE("preset " + std::to_string(preset.id));
    NewSession();
    const ParamBlock start = EditedParams(2);
    int64_t previewsBefore = 0;
    // Counts the previews before the choice, so the check after it expects exactly one more.
    user()
        .Inspect([&](const sim::DialogModel&, sim::Host&) { previewsBefore = Previews(); })
        .Select(kItemPresetPopup, preset.id)
        .Inspect([&](const sim::DialogModel& d, sim::Host&) {
          const ParamBlock& block = RecordOf(d);
          EXPECT_EQ(Previews(), previewsBefore + 1);
          // A preset always returns the page and fill-mode popups to entry 0.
          EXPECT_EQ(ItemOf(d, kItemPagePopup).activeEntry, 0);
          EXPECT_EQ(ItemOf(d, kItemFillModePopup).activeEntry, 0);
          EXPECT_EQ(ItemOf(d, kItemPresetPopup).activeEntry, preset.id);
          EXPECT_EQ(ItemOf(d, kItemPreview).booleanValue, 1);
          // The per-page items show page 0.
          const sim::DialogItem& symbols = ItemOf(d, kItemSymbols);
          EXPECT_EQ(symbols.value, block.slot[kSlotSymbols].i);
          EXPECT_FALSE(symbols.isFloat);
          EXPECT_TRUE(symbols.hasMin && symbols.hasMax);
          // On page 0, the symbols item ranges from 1 to 200.
          EXPECT_EQ(symbols.minValue, 1);
          EXPECT_EQ(symbols.maxValue, 200);
          EXPECT_EQ(ItemOf(d, kItemStartX).value, block.slot[kSlotStartX].f);
          EXPECT_EQ(ItemOf(d, kItemRandomSymbols).booleanValue, block.slot[kSlotRandomSymbols].i);
          EXPECT_EQ(ItemOf(d, kItemLayers).value, block.slot[kSlotLayers].i);
          EXPECT_EQ(ItemOf(d, kItemBreakLink).booleanValue, block.slot[kSlotBreakLink].i);
        });
    ASSERT_EQ(Run(start), kNoError);

    const ParamBlock want = ExpectedAfterPreset(start, preset);
    EXPECT_THAT(ChangedSlots(want, Stored()), IsEmpty());
  }
}

// Preset 0 keeps the user's 25 and 50.0; preset 6 then writes 10 and 100.0 into those kept slots.
TEST_F(ParamsPresetsTest, TotalResetAlsoPutsBackTheKeptValues) {
  ParamBlock start = FreshDefaults(nullptr);
  start.slot[kSlotSymbols].i = 25;
  start.slot[kSlotSetupScale].f = 50.0f;
  user()
      .Select(kItemPresetPopup, 0)
      .Inspect([](const sim::DialogModel& d, sim::Host&) {
        EXPECT_EQ(RecordOf(d).slot[kSlotSymbols].i, 25);
        EXPECT_EQ(RecordOf(d).slot[kSlotSetupScale].f, 50.0f);
      })
      .Select(kItemPresetPopup, 6);
  ASSERT_EQ(Run(start), kNoError);
  EXPECT_EQ(Stored().slot[kSlotSymbols].i, 10);
  EXPECT_EQ(Stored().slot[kSlotSetupScale].f, 100.0f);
}

// The same preset from the same state yields the same record, with one preview per choice.
TEST_F(ParamsPresetsTest, ChoosingTheSamePresetTwiceGivesTheSameValues) {
  ParamBlock afterFirst{};
  user()
      .Select(kItemPresetPopup, 10)
      .Inspect([&](const sim::DialogModel& d, sim::Host&) { afterFirst = RecordOf(d); })
      .Select(kItemPresetPopup, 10);
  ASSERT_EQ(Run(EditedParams(1)), kNoError);
  EXPECT_THAT(ChangedSlots(afterFirst, Stored()), IsEmpty());
  EXPECT_EQ(Previews(), 2);
}

// The procedure's steps: the preset read, the popups selected, the page
// loaded, the boxes and "Layers" set, then the read-back.
TEST_F(ParamsPresetsTest, OnPresetChosenRunsItsStepsInOrder) {
  // The journal length before the choice, so events[from] is the user's select line.
  size_t from = 0;
  user()
      .Inspect([&](const sim::DialogModel&, sim::Host& host) { from = host.journal().lines().size(); })
      .Select(kItemPresetPopup, 5);
  ASSERT_EQ(Run(EditedParams(2)), kNoError);

  // The procedure's own calls, not those of the procedures it notifies.
  const std::vector<Event> events = Events();
  ASSERT_LT(from, events.size());
  EXPECT_EQ(events[from].line, "! user select 52 5");
  std::vector<std::string> got;
  // Stops at the next user action.
  for (size_t i = from + 1; i < events.size() && !events[i].user; ++i) {
    const Event& e = events[i];
    // Depth 1 keeps only the preset procedure's own calls. Lookups are dropped so the list shows
    // the steps.
    if (!e.op || e.depth != 1 || e.op == Op::GetItem || e.op == Op::GetDialog ||
        e.op == Op::GetUserData || e.op == Op::GetList) {
      continue;
    }
    got.push_back(e.line);
  }
  // The default notify runs first. Then preset 5 is read, fill mode and page are reset to entry 0,
  // the page popup is notified to load page 0, the boxes and item 16 are set, and the notification
  // to item 4 starts the read-back.
  EXPECT_THAT(got, ElementsAre("DefaultNotify 52", "GetActiveEntry 52 = 52#5", "GetID 52#5 = 5",
                               "IndexEntry 51 0", "Select 51#0 1", "IndexEntry 50 0",
                               "Select 50#0 1", "SendNotify 50 \"ADM User Changed Notifier\"",
                               "SetBooleanValue 3 1", "SetBooleanValue 32 1",
                               "SetBooleanValue 33 0", "SetBooleanValue 34 0",
                               "SetIntValue 16 10",
                               "SendNotify 4 \"ADM User Changed Notifier\""));
}

// Id 18 matches no row, so only the reset runs.
TEST(PresetTable, AnUnknownPresetAppliesTheResetAlone) {
  ParamBlock unknown = EditedParams(1);
  ParamBlock basic = EditedParams(1);
  ApplyPreset(unknown, 18);
  ApplyPreset(basic, 0);
  // The two records differ only in the preset slot, which stores the requested id.
  EXPECT_THAT(ChangedSlots(unknown, basic), ElementsAre(kSlotPreset));
  EXPECT_EQ(unknown.slot[kSlotPreset].i, 18);
  // ApplyPreset alone does no read-back, so the preview flag stays 0.
  EXPECT_EQ(unknown.slot[kSlotPreviewPresent].i, 0);
}

}  // namespace
}  // namespace test
