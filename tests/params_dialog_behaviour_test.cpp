// The dialog's behaviour on the stand-in host: the page popup, the
// read-back of every item into the record with its live preview, "Shuffle"
// and OK.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/params/params_dialog.h"
#include "tests/support/params_dialog_session.h"

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using sim::Op;
using sim::UserAction;

// The value items with the first slot they show and their bounds per page.
struct Range {
  // Dialog item number of the value field.
  int32_t item;
  // Record slot the item shows on page 0; page p uses baseSlot + p.
  int32_t baseSlot;
  // Decides whether the item gets float or int bounds, a precision of 5, and which union member of
  // the slot is compared.
  bool isFloat;
  // Bounds indexed by page 0 to 2. For example, item 4 allows 1..200 on page 0 and -50..50 on page
  // 1.
  int32_t min[3];
  int32_t max[3];
};

// Fifteen value items, listed in the order the page handler sets them up;
// PageSwitchRunsItsStepsInOrder depends on this order.
const Range kRanges[] = {
    {4, 1, false, {1, -50, 1}, {200, 50, 200}},
    {19, 13, false, {-1, -20, -1}, {60, 20, 200}},
    {5, 16, true, {-2000, -200, -2000}, {2000, 200, 2000}},
    {6, 19, true, {-2000, -200, -2000}, {2000, 200, 2000}},
    {7, 22, true, {-200, -100, -200}, {200, 100, 200}},
    {8, 25, true, {-200, -100, -200}, {200, 100, 200}},
    {9, 28, true, {-500, -200, -200}, {500, 200, 200}},
    {10, 31, true, {-360, -100, -360}, {360, 100, 360}},
    {11, 34, true, {0, -100, 0}, {100, 100, 1000}},
    {12, 37, true, {0, -100, 0}, {100, 100, 1000}},
    {13, 40, true, {0, -100, 0}, {100, 100, 200}},
    {14, 43, true, {0, -100, 0}, {100, 100, 200}},
    {15, 46, true, {-100, -100, -100}, {100, 100, 100}},
    {17, 7, true, {-120, -120, -120}, {120, 120, 120}},
    {18, 10, true, {-360, -100, -360}, {360, 100, 360}},
};

// Slots the read-back writes whatever the items hold: the go flag, the
// preview flag and the dialog's rectangle.
bool IsBookkeepingSlot(int32_t slot) {
  // A range check: it counts on every rectangle slot lying between kSlotDialogBounds and
  // kSlotDialogBoundsValid inclusive.
  return slot == kSlotRunFromGo || slot == kSlotPreviewPresent ||
         (slot >= kSlotDialogBounds && slot <= kSlotDialogBoundsValid);
}

// Keeps ChangedSlots' order but drops the flags and rectangle that every read-back rewrites, so a
// test can demand that an edit changed exactly one value slot.
std::vector<int32_t> ChangedValueSlots(const ParamBlock& a, const ParamBlock& b) {
  std::vector<int32_t> changed;
  for (int32_t slot : ChangedSlots(a, b)) {
    if (!IsBookkeepingSlot(slot)) changed.push_back(slot);
  }
  return changed;
}

using ParamsDialogBehaviourTest = ParamsDialogTest;

// Journal lines of one call on one item, over the whole session.
int CountOn(const std::vector<Event>& events, Op op, int32_t item) {
  // Counts over the whole session, the dialog's opening included, not just from some later point.
  return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) {
    return e.op == op && e.item == item;
  }));
}

// Switching to each page, from a record showing another page: only slot 6
// changes, every value item gets the page's range and shows the page's
// slot, and nothing is read back or previewed.
TEST_F(ParamsDialogBehaviourTest, PageSwitchSetsRangesAndLoadsThePageWithoutReadingBack) {
  // Each page gets a new session, so journal counts and preview counters start fresh.
  for (int32_t page = 0; page < 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    NewSession();
    // Starting one page ahead makes the selection a real switch; for example, page 2 starts from a
    // record showing page 0.
    ParamBlock start = EditedParams((page + 1) % 3);
    // Preview is on, so a read-back during the switch would also show up as an extra preview.
    start.slot[kSlotPreview].i = 1;
    ParamBlock before{};
    int64_t previewsBefore = 0, boundsReadsBefore = 0;
    user()
        .Inspect([&](const sim::DialogModel& d, sim::Host&) {
          before = RecordOf(d);
          previewsBefore = Previews();
          // A bounds read happens during a read-back, so an unchanged count is taken to mean that
          // none happened.
          boundsReadsBefore = Count(Op::GetBoundsRect);
        })
        .Select(kItemPagePopup, page)
        .Inspect([&](const sim::DialogModel& d, sim::Host&) {
          EXPECT_THAT(ChangedSlots(before, RecordOf(d)), ElementsAre(kSlotPage));
          EXPECT_EQ(RecordOf(d).slot[kSlotPage].i, page);
          EXPECT_EQ(Previews(), previewsBefore) << "a page switch previewed";
          EXPECT_EQ(Count(Op::GetBoundsRect), boundsReadsBefore) << "a page switch read back";

          // OnParamChanged, as "Shuffle" has it.
          const ItemNotifyProc paramChanged = ItemOf(d, kItemShuffle).notify;
          EXPECT_NE(paramChanged, nullptr);
          for (const Range& r : kRanges) {
            SCOPED_TRACE("item " + std::to_string(r.item));
            const sim::DialogItem& item = ItemOf(d, r.item);
            EXPECT_EQ(item.units, 0);
            EXPECT_EQ(item.notify, paramChanged);
            // The item must show the selected page's slot. For example, item 19 on page 2 shows
            // slot 13 + 2 = 15.
            const ParamSlot shown = start.slot[r.baseSlot + page];
            EXPECT_EQ(item.isFloat, r.isFloat);
            EXPECT_TRUE(item.hasMin && item.hasMax);
            EXPECT_EQ(item.minValue, r.min[page]);
            EXPECT_EQ(item.maxValue, r.max[page]);
            if (r.isFloat) {
              EXPECT_EQ(item.precision, 5);
              EXPECT_EQ(item.value, shown.f);
            } else {
              // -1 is what the model holds when no precision was ever set, so integer items must
              // not receive one.
              EXPECT_EQ(item.precision, -1) << "no precision set";
              EXPECT_EQ(item.value, shown.i);
            }
          }
          // Layers does not depend on the page: an integer item from 0 to 25 that shows
          // kSlotLayers with no page offset.
          const sim::DialogItem& layers = ItemOf(d, kItemLayers);
          EXPECT_FALSE(layers.isFloat);
          EXPECT_EQ(layers.minValue, 0);
          EXPECT_EQ(layers.maxValue, 25);
          EXPECT_EQ(layers.units, 0);
          EXPECT_EQ(layers.precision, -1);
          EXPECT_EQ(layers.value, start.slot[kSlotLayers].i);
          // Items 30 and 31 are per-page boxes, shown from their base slot plus the page.
          EXPECT_EQ(ItemOf(d, 30).booleanValue, start.slot[kSlotRandomSymbols + page].i);
          EXPECT_EQ(ItemOf(d, 31).booleanValue, start.slot[kSlotOrderedSymbols + page].i);
        });
    ASSERT_EQ(Run(start), kNoError);

    // Bounds of one kind only, units and (floats) a precision, all along.
    const std::vector<Event> events = Events();
    // These counts include the opening, so every setup of an item, not just this switch, must use
    // only its own kind of bounds, and must set a precision only for floats.
    for (const Range& r : kRanges) {
      SCOPED_TRACE("item " + std::to_string(r.item));
      const int intBounds = CountOn(events, Op::SetMinIntValue, r.item) + CountOn(events, Op::SetMaxIntValue, r.item);
      const int floatBounds = CountOn(events, Op::SetMinFloatValue, r.item) + CountOn(events, Op::SetMaxFloatValue, r.item);
      EXPECT_EQ(r.isFloat ? intBounds : floatBounds, 0);
      EXPECT_GT(r.isFloat ? floatBounds : intBounds, 0);
      EXPECT_GT(CountOn(events, Op::SetUnits, r.item), 0);
      EXPECT_EQ(CountOn(events, Op::SetPrecision, r.item) > 0, r.isFloat);
    }
    EXPECT_GT(CountOn(events, Op::SetUnits, kItemLayers), 0);
    EXPECT_EQ(CountOn(events, Op::SetPrecision, kItemLayers), 0);
    EXPECT_EQ(CountOn(events, Op::SetMinFloatValue, kItemLayers), 0);
  }
}

// The page handler's steps: the page, then per value item its unit, bounds,
// precision (floats) and procedure, then "Layers" and the two per-page
// boxes' procedures, then the values.
TEST_F(ParamsDialogBehaviourTest, PageSwitchRunsItsStepsInOrder) {
  // The journal length before the selection, so the walk below starts at the selection's own line.
  size_t from = 0;
  user()
      .Inspect([&](const sim::DialogModel&, sim::Host& host) { from = host.journal().lines().size(); })
      .Select(kItemPagePopup, 2);
  ASSERT_EQ(Run(EditedParams(0)), kNoError);

  const std::vector<Event> events = Events();
  ASSERT_LT(from, events.size());
  EXPECT_EQ(events[from].line, "! user select 50 2");
  std::vector<std::pair<Op, int32_t>> got;
  // Walks up to the next user event. Lines without an op, and item, dialog and user-data lookups,
  // are skipped so only the handler's steps remain.
  for (size_t i = from + 1; i < events.size() && !events[i].user; ++i) {
    const Event& e = events[i];
    if (!e.op || e.op == Op::GetItem || e.op == Op::GetDialog || e.op == Op::GetUserData) continue;
    got.emplace_back(*e.op, e.item);
  }
  // Item 50 is the popup the user selected; its list, active entry and ID are read before anything
  // is set.
  std::vector<std::pair<Op, int32_t>> want = {
      {Op::GetList, 50}, {Op::GetActiveEntry, 50}, {Op::GetID, 50}};
  for (const Range& r : kRanges) {
    want.emplace_back(Op::SetUnits, r.item);
    want.emplace_back(r.isFloat ? Op::SetMinFloatValue : Op::SetMinIntValue, r.item);
    want.emplace_back(r.isFloat ? Op::SetMaxFloatValue : Op::SetMaxIntValue, r.item);
    if (r.isFloat) want.emplace_back(Op::SetPrecision, r.item);
    want.emplace_back(Op::SetNotifyProc, r.item);
  }
  // Item 16 follows the value items with a unit, integer bounds and a procedure, but no precision;
  // items 30 and 31 get only procedures.
  want.insert(want.end(), {{Op::SetUnits, 16},
                           {Op::SetMinIntValue, 16},
                           {Op::SetMaxIntValue, 16},
                           {Op::SetNotifyProc, 16},
                           {Op::SetNotifyProc, 30},
                           {Op::SetNotifyProc, 31}});
  for (const Range& r : kRanges) {
    want.emplace_back(r.isFloat ? Op::SetFloatValue : Op::SetIntValue, r.item);
  }
  // Values come last: the table's items in table order, then six boxes, then item 16.
  for (int32_t box : {30, 31, 3, 32, 33, 34}) want.emplace_back(Op::SetBooleanValue, box);
  want.emplace_back(Op::SetIntValue, 16);
  EXPECT_THAT(got, ElementsAreArray(want));
  // The page handler gives the notification no default handling.
  EXPECT_EQ(std::count_if(events.begin() + static_cast<std::ptrdiff_t>(from), events.end(),
                          [](const Event& e) { return e.op == Op::DefaultNotify; }),
            1)
      << "only the final OK click";
}

// An edit of each item on each page writes that item's slot for the page
// shown and no other value slot.
TEST_F(ParamsDialogBehaviourTest, AnEditWritesOnlyTheSlotOfThePageShown) {
  // How one item is edited and which slot, holding which value, the edit must produce.
  struct Edit {
    int32_t item;
    int32_t slot;      // the base slot of a per-page parameter
    bool perPage;
    UserAction (*make)(int32_t item, int32_t page);
    ParamSlot (*expected)(int32_t page);
  };
  // Values inside every page's range and unlike EditedParams' values.
  const auto intEdit = [](int32_t item, int32_t page) {
    // 11 + page fits every integer range: the tightest maxima are 20 for item 19 on page 1 and 25
    // for Layers.
    return UserAction{UserAction::Kind::kSet, item, 11.0 + page};
  };
  const auto intValue = [](int32_t page) { return ParamSlot{.i = 11 + page}; };
  const auto floatEdit = [](int32_t item, int32_t page) {
    // 60.25 + page stays under every float maximum (the lowest is 100) and is exact in single
    // precision, so the stored bits match.
    return UserAction{UserAction::Kind::kSet, item, 60.25 + page};
  };
  const auto floatValue = [](int32_t page) {
    return ParamSlot{.f = 60.25f + static_cast<float>(page)};
  };
  std::vector<Edit> edits;
  for (const Range& r : kRanges) {
    // The unary + turns the captureless lambdas into function pointers, so both arms of ?: share
    // one type that fits Edit's fields.
    edits.push_back({r.item, r.baseSlot, true, r.isFloat ? +floatEdit : +intEdit,
                     r.isFloat ? +floatValue : +intValue});
  }
  const auto boxOff = [](int32_t item, int32_t page) {
    // page % 2 checks the box on page 1 and clears it on pages 0 and 2.
    return UserAction{UserAction::Kind::kCheck, item, static_cast<double>(page % 2)};
  };
  const auto boxOffValue = [](int32_t page) { return ParamSlot{.i = page % 2}; };
  const auto boxOn = [](int32_t item, int32_t) {
    return UserAction{UserAction::Kind::kCheck, item, 1.0};
  };
  const auto boxOnValue = [](int32_t) { return ParamSlot{.i = 1}; };
  const auto chooseFill = [](int32_t item, int32_t page) {
    return UserAction{UserAction::Kind::kSelect, item, 2.0 + page};
  };
  const auto fillValue = [](int32_t page) { return ParamSlot{.i = 2 + page}; };
  edits.push_back({kItemLayers, kSlotLayers, false, +intEdit, +intValue});
  edits.push_back({kItemRandomSymbols, kSlotRandomSymbols, true, +boxOff, +boxOffValue});
  edits.push_back({kItemOrderedSymbols, kSlotOrderedSymbols, true, +boxOff, +boxOffValue});
  edits.push_back({kItemPreview, kSlotPreview, false, +boxOn, +boxOnValue});
  edits.push_back({kItemLinkProportional, kSlotLinkProportional, false, +boxOn, +boxOnValue});
  edits.push_back({kItemRandomSymbolCount, kSlotRandomSymbolCount, false, +boxOff, +boxOffValue});
  edits.push_back({kItemBreakLink, kSlotBreakLink, false, +boxOff, +boxOffValue});
  edits.push_back({kItemFillModePopup, kSlotFillMode, false, +chooseFill, +fillValue});

  for (int32_t page = 0; page < 3; ++page) {
    for (const Edit& edit : edits) {
      SCOPED_TRACE("page " + std::to_string(page) + ", item " + std::to_string(edit.item));
      NewSession();
      ParamBlock start = EditedParams(page);
      // Every page slot distinct, so that a write to the wrong page shows.
      for (int32_t base : {kSlotRandomSymbols, kSlotOrderedSymbols}) {
        start.slot[base + 0].i = 1;
        start.slot[base + 1].i = 0;
        start.slot[base + 2].i = 1;
      }
      // Per-page items write base + page; shared items write their single slot.
      const int32_t slot = edit.perPage ? edit.slot + page : edit.slot;
      const ParamSlot want = edit.expected(page);
      ParamBlock before{};
      user()
          .Inspect([&](const sim::DialogModel& d, sim::Host&) { before = RecordOf(d); })
          .Do(edit.make(edit.item, page))
          .Inspect([&](const sim::DialogModel& d, sim::Host&) {
            const std::vector<int32_t> changed = ChangedValueSlots(before, RecordOf(d));
            // When EditedParams already holds the wanted value, the edit changes nothing;
            // otherwise it must change exactly that slot. Comparing .i compares raw bits, for
            // floats too.
            if (before.slot[slot].i == want.i) {
              EXPECT_THAT(changed, IsEmpty());
            } else {
              EXPECT_THAT(changed, ElementsAre(slot));
            }
            EXPECT_EQ(RecordOf(d).slot[slot].i, want.i);
          });
      ASSERT_EQ(Run(start), kNoError);
    }
  }
}

// The read-back: slot 60 cleared before the default handling, the items
// read in order, the rectangle stored after them, and slot 61 set just
// before the preview.
TEST_F(ParamsDialogBehaviourTest, ReadBackRunsItsStepsInOrder) {
  // The dialog is moved before the click, so the stored rectangle can be checked coordinate by
  // coordinate.
  const DialogRect moved{5, 6, 345, 376};
  size_t from = 0;
  ParamBlock atClick{};
  user()
      .Inspect([&](const sim::DialogModel& d, sim::Host& host) {
        ParamBlock& block = RecordOf(d);
        // The flags are forced to 1, 0, 0 before the click, so each flag's later rewrite can be
        // placed in the journal.
        block.slot[kSlotRunFromGo].i = 1;
        block.slot[kSlotPreviewPresent].i = 0;
        block.slot[kSlotDialogBoundsValid].i = 0;
        from = host.journal().lines().size();
      })
      .Move(moved)
      .Inspect([&](const sim::DialogModel& d, sim::Host&) { atClick = RecordOf(d); })
      .Click(kItemShuffle);
  ParamBlock start = EditedParams(2);
  start.slot[kSlotPreview].i = 1;
  ASSERT_EQ(Run(start), kNoError);

  const std::vector<Event> events = Events();
  std::vector<std::pair<Op, int32_t>> reads;
  int defaultNotify = -1, boundsRead = -1, preview = -1;
  int click = -1;
  for (int i = static_cast<int>(from) + 1; i < static_cast<int>(events.size()) && click < 0; ++i)
    if (events[i].user) click = i;
  ASSERT_GE(click, 0);
  EXPECT_EQ(events[click].line, "! user click 40");
  // Up to the next user event, this records the first default handling, the first bounds read and
  // the first GetCurrentSymbol (taken as the preview's start), and collects every value read.
  for (int i = click + 1; i < static_cast<int>(events.size()); ++i) {
    const Event& e = events[i];
    if (e.user) break;
    if (e.op == Op::DefaultNotify && defaultNotify < 0) defaultNotify = i;
    if (e.op == Op::GetBoundsRect && boundsRead < 0) boundsRead = i;
    if (e.op == Op::GetCurrentSymbol && preview < 0) preview = i;
    if (e.op == Op::GetBooleanValue || e.op == Op::GetIntValue || e.op == Op::GetFloatValue ||
        e.op == Op::GetID) {
      reads.emplace_back(*e.op, e.item);
    }
  }
  // The read-back order differs from the page handler's: box 3, IDs 51 and 50, the integers 4, 19
  // and 16, the floats by item number, then boxes 30 to 34.
  std::vector<std::pair<Op, int32_t>> want = {{Op::GetBooleanValue, 3},
                                              {Op::GetID, 51},
                                              {Op::GetID, 50},
                                              {Op::GetIntValue, 4},
                                              {Op::GetIntValue, 19},
                                              {Op::GetIntValue, 16}};
  for (int32_t item : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18}) {
    want.emplace_back(Op::GetFloatValue, item);
  }
  for (int32_t box : {30, 31, 32, 33, 34}) want.emplace_back(Op::GetBooleanValue, box);
  EXPECT_THAT(reads, ElementsAreArray(want));

  ASSERT_GE(defaultNotify, 0);
  ASSERT_GE(boundsRead, 0);
  ASSERT_GE(preview, 0);
  // Each of these events carries the record as it stood at that moment; the checks below read
  // those snapshots.
  ASSERT_TRUE(events[defaultNotify].record && events[boundsRead].record && events[preview].record);
  // Before the default handling, slot 60 is already 0 and nothing else moved.
  const ParamBlock& atDefault = *events[defaultNotify].record;
  // 0 at the default handling against 1 at the click shows that the go flag was cleared before it.
  EXPECT_EQ(atDefault.slot[kSlotRunFromGo].i, 0);
  EXPECT_EQ(atClick.slot[kSlotRunFromGo].i, 1);
  // When the rectangle is read, the flags of the end are not yet written.
  const ParamBlock& atBounds = *events[boundsRead].record;
  EXPECT_EQ(atBounds.slot[kSlotDialogBoundsValid].i, 0);
  EXPECT_EQ(atBounds.slot[kSlotPreviewPresent].i, 0);
  // When the preview runs, the rectangle is stored and slot 61 is set.
  const ParamBlock& atPreview = *events[preview].record;
  EXPECT_EQ(atPreview.slot[kSlotPreviewPresent].i, 1);
  EXPECT_EQ(atPreview.slot[kSlotDialogBoundsValid].i, 1);
  EXPECT_EQ(atPreview.slot[kSlotDialogBounds + 0].i, moved.left);
  EXPECT_EQ(atPreview.slot[kSlotDialogBounds + 1].i, moved.top);
  EXPECT_EQ(atPreview.slot[kSlotDialogBounds + 2].i, moved.right);
  EXPECT_EQ(atPreview.slot[kSlotDialogBounds + 3].i, moved.bottom);
  EXPECT_LT(defaultNotify, boundsRead);
  EXPECT_LT(boundsRead, preview);
}

// A preview that fails has incomplete art: it must not be kept as the
// result, so the go message after OK generates anew.
TEST_F(ParamsDialogBehaviourTest, AFailedPreviewIsNotMarkedPresent) {
  ParamBlock start = FreshDefaults(host().pluginRef());
  // Every preview fails at its first step, until the host is set right.
  host().faults().FailOperation(Op::UndoChanges, {0, -1, MakeCode("UNDO")});
  user()
      .Inspect([&](const sim::DialogModel& d, sim::Host& host) {
        // The opening tried one preview, and it failed, so the present flag stays 0. Clearing the
        // faults lets the edit's preview succeed: two undo calls, one finished preview, and the
        // flag set to 1.
        EXPECT_EQ(Count(Op::UndoChanges), 1);
        EXPECT_EQ(RecordOf(d).slot[kSlotPreviewPresent].i, 0);
        host.faults().Clear();
      })
      .Set(kItemGapX, 33.0)
      .Inspect([&](const sim::DialogModel& d, sim::Host&) {
        EXPECT_EQ(Count(Op::UndoChanges), 2);
        EXPECT_EQ(Previews(), 1);
        EXPECT_EQ(RecordOf(d).slot[kSlotPreviewPresent].i, 1);
      });
  ASSERT_EQ(Run(start), kNoError);
}

// Unticking Preview clears both flags but undoes nothing. An edit made while preview is off does
// not preview. Ticking the box again previews at once, adding exactly one preview.
TEST_F(ParamsDialogBehaviourTest, PreviewOffStopsPreviewingAndOnPreviewsAtOnce) {
  ParamBlock start = FreshDefaults(host().pluginRef());
  int64_t previewsAtOpen = 0, undosAtOpen = 0;
  user()
      .Inspect([&](const sim::DialogModel& d, sim::Host&) {
        previewsAtOpen = Previews();
        undosAtOpen = Count(Op::UndoChanges);
        EXPECT_EQ(RecordOf(d).slot[kSlotPreviewPresent].i, 1);
      })
      .Tick(kItemPreview, false)
      .Inspect([&](const sim::DialogModel& d, sim::Host&) {
        EXPECT_EQ(RecordOf(d).slot[kSlotPreview].i, 0);
        EXPECT_EQ(RecordOf(d).slot[kSlotPreviewPresent].i, 0);
        EXPECT_EQ(Previews(), previewsAtOpen);
        EXPECT_EQ(Count(Op::UndoChanges), undosAtOpen) << "the last preview's art stays";
      })
      .Set(kItemGapX, 33.0)
      .Inspect([&](const sim::DialogModel& d, sim::Host&) {
        EXPECT_EQ(RecordOf(d).slot[kSlotGapX].f, 33.0f);
        EXPECT_EQ(Previews(), previewsAtOpen);
      })
      .Tick(kItemPreview, true)
      .Inspect([&](const sim::DialogModel& d, sim::Host&) {
        EXPECT_EQ(RecordOf(d).slot[kSlotPreviewPresent].i, 1);
        EXPECT_EQ(Previews(), previewsAtOpen + 1);
      });
  ASSERT_EQ(Run(start), kNoError);
  // The opening itself previewed once, after one undo.
  EXPECT_EQ(previewsAtOpen, 1);
  EXPECT_EQ(undosAtOpen, 1);
}

// With preview on and off, Shuffle changes no value slot, adds exactly `preview` previews (1 or
// 0), still stores the rectangle, and leaves the present flag equal to the preview flag.
TEST_F(ParamsDialogBehaviourTest, ShuffleRePreviewsTheSameValues) {
  for (int32_t preview : {1, 0}) {
    SCOPED_TRACE("preview " + std::to_string(preview));
    NewSession();
    ParamBlock start = EditedParams(1);
    start.slot[kSlotPreview].i = preview;
    const DialogRect moved{7, 8, 347, 378};
    ParamBlock before{};
    int64_t previewsBefore = 0;
    user()
        .Inspect([&](const sim::DialogModel& d, sim::Host&) {
          before = RecordOf(d);
          previewsBefore = Previews();
        })
        .Move(moved)
        .Click(kItemShuffle)
        .Inspect([&](const sim::DialogModel& d, sim::Host&) {
          EXPECT_THAT(ChangedValueSlots(before, RecordOf(d)), IsEmpty());
          EXPECT_EQ(Previews(), previewsBefore + preview);
          EXPECT_EQ(RecordOf(d).slot[kSlotDialogBounds].i, moved.left) << "the rectangle is stored";
          EXPECT_EQ(RecordOf(d).slot[kSlotPreviewPresent].i, preview);
        });
    ASSERT_EQ(Run(start), kNoError);
  }
}

// Page 1 shows its own start value of 0.0, and switching back shows 123.5 again. The stored record
// has 123.5 for page 0 and leaves page 1 at 0.
TEST_F(ParamsDialogBehaviourTest, AnEditSurvivesSwitchingAwayAndBack) {
  user()
      .Set(kItemStartX, 123.5)
      .Select(kItemPagePopup, 1)
      .Inspect([](const sim::DialogModel& d, sim::Host&) {
        EXPECT_EQ(ItemOf(d, kItemStartX).value, 0.0) << "page 1's startX";
      })
      .Select(kItemPagePopup, 0)
      .Inspect([](const sim::DialogModel& d, sim::Host&) {
        EXPECT_EQ(ItemOf(d, kItemStartX).value, 123.5);
      });
  ASSERT_EQ(Run(FreshDefaults(host().pluginRef())), kNoError);
  EXPECT_EQ(Stored().slot[kSlotStartX].f, 123.5f);
  EXPECT_EQ(Stored().slot[kSlotStartX + 1].f, 0.0f);
}

// The ranges hold: an entry beyond them is kept within them by the item,
// and a float entry is rounded to the item's five decimal places.
TEST_F(ParamsDialogBehaviourTest, EnteredValuesStayWithinThePagesRange) {
  // Each entry exceeds the page's bound from kRanges, and the stored value is that bound rather
  // than a refusal. 10.1234567 is rounded at five places to 10.12346.
  user()
      .Set(kItemStartX, 5000.0)   // page 0: up to 2000
      .Select(kItemPagePopup, 1)
      .Set(kItemStartX, 5000.0)   // page 1: up to 200
      .Set(kItemSymbols, -80)     // page 1: down to -50
      .Select(kItemPagePopup, 2)
      .Set(kItemJitterX, 5000.0)  // page 2: up to 1000
      .Set(kItemGapX, 10.1234567) // page 2: five places
      .Set(kItemLayers, 40);      // every page: up to 25
  ASSERT_EQ(Run(FreshDefaults(host().pluginRef())), kNoError);
  EXPECT_EQ(Stored().slot[kSlotStartX + 0].f, 2000.0f);
  EXPECT_EQ(Stored().slot[kSlotStartX + 1].f, 200.0f);
  EXPECT_EQ(Stored().slot[kSlotSymbols + 1].i, -50);
  EXPECT_EQ(Stored().slot[kSlotJitterX + 2].f, 1000.0f);
  EXPECT_EQ(Stored().slot[kSlotGapX + 2].f, 10.12346f);
  EXPECT_EQ(Stored().slot[kSlotLayers].i, 25);
}

TEST_F(ParamsDialogBehaviourTest, OkStoresTheRectangleAndClosesWithoutChangingValues) {
  const DialogRect moved{21, 22, 361, 392};
  ParamBlock atLastReadBack{};
  user()
      .Inspect([&](const sim::DialogModel& d, sim::Host&) { atLastReadBack = RecordOf(d); })
      .Move(moved)
      .Click(kItemOk);
  ASSERT_EQ(Run(EditedParams(0)), kNoError);
  EXPECT_EQ(ClosedBy(), kItemOk);
  // Only the four coordinates differ from the record before the click. The valid flag, which ends
  // at 1, was therefore already 1.
  EXPECT_THAT(ChangedSlots(atLastReadBack, Stored()),
              ElementsAre(kSlotDialogBounds + 0, kSlotDialogBounds + 1, kSlotDialogBounds + 2,
                          kSlotDialogBounds + 3));
  EXPECT_EQ(Stored().slot[kSlotDialogBounds + 0].i, moved.left);
  EXPECT_EQ(Stored().slot[kSlotDialogBounds + 1].i, moved.top);
  EXPECT_EQ(Stored().slot[kSlotDialogBounds + 2].i, moved.right);
  EXPECT_EQ(Stored().slot[kSlotDialogBounds + 3].i, moved.bottom);
  EXPECT_EQ(Stored().slot[kSlotDialogBoundsValid].i, 1);
  // OK's own handling comes first, then the rectangle; no value is read.
  const std::vector<Event> events = Events();
  // Searches back for the last user event, which must be the OK click.
  int i = static_cast<int>(events.size()) - 1;
  while (i >= 0 && !events[i].user) --i;
  ASSERT_GE(i, 0);
  EXPECT_EQ(events[i].line, "! user click 1");
  std::vector<Op> okOps;  // up to the dialog's end
  for (int j = i + 1; j < static_cast<int>(events.size()); ++j) {
    // Stops at the first undo or at the line where the modal returns, so only OK's own handling is
    // listed.
    if (events[j].op == Op::UndoChanges || events[j].line == "Modal \"Zorv_Quillane\" = 1") break;
    if (events[j].op) okOps.push_back(*events[j].op);
  }
  EXPECT_THAT(okOps, ElementsAre(Op::GetDialog, Op::GetUserData, Op::DefaultNotify,
                                 Op::GetBoundsRect));
}

// A preview that fails shows nothing and keeps the dialog open with the
// values stored.
TEST_F(ParamsDialogBehaviourTest, AFailingPreviewLeavesTheDialogOpen) {
  // Every generator run fails at its start.
  host().faults().FailOperation(Op::UndoChanges, {0, -1, MakeCode("UNDO")});
  user().Set(kItemSymbols, 42).Set(kItemGapX, 12.0);
  const Status status = Run(FreshDefaults(host().pluginRef()));
  EXPECT_EQ(status, kNoError);
  EXPECT_EQ(Stored().slot[kSlotSymbols].i, 42);
  EXPECT_EQ(Stored().slot[kSlotGapX].f, 12.0f);
  // Three undo calls: the opening's preview and one for each edit. Each failure leaves the dialog
  // open, Run still returns kNoError, and both edits are stored.
  EXPECT_EQ(Count(Op::UndoChanges), 3) << "the opening and both edits tried to preview";
}

}  // namespace
}  // namespace test
