// The parameter dialog as InitParamsDialog builds it on the stand-in host:
// size and place, the 38 items, the popups' entries and the two
// notifications that load the page and read the dialog back once.
#include <iterator>
#include <map>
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
using ::testing::ElementsAreArray;
using sim::Op;

// The notify procedures, which live inside the module: each item names
// the one it must have, and items that name the same one must share it.
enum class Proc { kNone, kPage, kParam, kPreset, kOk };

struct ExpectedItem {
  int32_t id;
  const char* type;
  DialogRect bounds;
  const char* text;
  Proc procWhileUp;  // the procedure the item has once the dialog is up
};

constexpr const char* kPopup = "ADM Popup List Type";
constexpr const char* kSpin = "ADM Spin Edit Type";
constexpr const char* kStatic = "ADM Text Static Type";
constexpr const char* kCheck = "ADM Text Check Box Type";
constexpr const char* kButton = "ADM Text Push Button Type";

const ExpectedItem kExpectedItems[] = {
    {50, kPopup, {10, 10, 240, 30}, "", Proc::kPage},
    {51, kPopup, {10, 192, 240, 212}, "", Proc::kParam},
    {52, kPopup, {250, 120, 330, 140}, "", Proc::kPreset},
    {4, kSpin, {110, 35, 170, 55}, "", Proc::kParam},
    {5, kSpin, {110, 57, 170, 77}, "", Proc::kParam},
    {6, kSpin, {180, 57, 240, 77}, "", Proc::kParam},
    {7, kSpin, {110, 79, 170, 99}, "", Proc::kParam},
    {8, kSpin, {180, 79, 240, 99}, "", Proc::kParam},
    {9, kSpin, {110, 101, 170, 121}, "", Proc::kParam},
    {10, kSpin, {180, 101, 240, 121}, "", Proc::kParam},
    {11, kSpin, {110, 123, 170, 143}, "", Proc::kParam},
    {12, kSpin, {180, 123, 240, 143}, "", Proc::kParam},
    {13, kSpin, {110, 145, 170, 165}, "", Proc::kParam},
    {14, kSpin, {180, 145, 240, 165}, "", Proc::kParam},
    {15, kSpin, {110, 167, 170, 187}, "", Proc::kParam},
    {16, kSpin, {110, 217, 170, 237}, "", Proc::kParam},
    {17, kSpin, {110, 239, 170, 259}, "", Proc::kParam},
    {18, kSpin, {180, 239, 240, 259}, "", Proc::kParam},
    {19, kSpin, {110, 261, 170, 281}, "", Proc::kParam},
    {60, kStatic, {10, 35, 100, 55}, "Symbols", Proc::kNone},
    {61, kStatic, {10, 57, 100, 77}, "Start position", Proc::kNone},
    {62, kStatic, {10, 79, 100, 99}, "Gap", Proc::kNone},
    {63, kStatic, {10, 101, 100, 121}, "Setup", Proc::kNone},
    {64, kStatic, {10, 123, 100, 143}, "Jitter", Proc::kNone},
    {65, kStatic, {10, 145, 100, 165}, "Jitter scale", Proc::kNone},
    {66, kStatic, {10, 167, 100, 187}, "Jitter angle", Proc::kNone},
    {67, kStatic, {10, 217, 100, 237}, "Layers", Proc::kNone},
    {68, kStatic, {10, 239, 100, 259}, "Symbol->Symbol", Proc::kNone},
    {68, kStatic, {10, 261, 100, 281}, "Pulse", Proc::kNone},
    {3, kCheck, {250, 100, 330, 114}, "Preview", Proc::kParam},
    {30, kCheck, {10, 284, 230, 298}, "Symbols [R]", Proc::kParam},
    {31, kCheck, {10, 301, 230, 315}, "Ordered", Proc::kParam},
    {32, kCheck, {10, 318, 230, 332}, "Link / proportional", Proc::kParam},
    {33, kCheck, {10, 335, 230, 349}, "Random number of symbols", Proc::kParam},
    {34, kCheck, {10, 352, 230, 366}, "Break link with symbol", Proc::kParam},
    {1, kButton, {250, 10, 330, 30}, "OK", Proc::kOk},
    {2, kButton, {250, 40, 330, 60}, "Cancel", Proc::kNone},
    {40, kButton, {250, 70, 330, 90}, "Shuffle", Proc::kParam},
};

// Compares all four edges one by one. It is paired with Describe so that a mismatch prints the
// rectangle the dialog actually has.
bool SameRect(const DialogRect& a, const DialogRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Formats a rectangle as left,top,right,bottom for failure messages. For example, {10, 10, 240,
// 30} becomes "10,10,240,30".
std::string Describe(const DialogRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

using ParamsDialogLayoutTest = ParamsDialogTest;

// The dialog's items in creation order (its resource brings none: the init
// procedure makes them all).
std::vector<const sim::DialogItem*> ItemsOf(const sim::DialogModel& dialog) {
  // These are borrowed pointers into the model's owned items, so they hold only as long as the
  // dialog model does; callers use them inside an Inspect step or take copies first.
  std::vector<const sim::DialogItem*> items;
  for (const auto& item : dialog.items) items.push_back(item.get());
  return items;
}

// The procedure of each class as the items have them once the dialog is
// up: one procedure per class, a different one for each class.
std::map<Proc, ItemNotifyProc> ProceduresWhileUp(const std::vector<const sim::DialogItem*>& items) {
  // Walks the items and the expected rows in step, stopping at the shorter of the two. The first
  // item of each class sets the map entry, because emplace leaves an existing key alone, and every
  // later item of that class must match it. Classes marked kNone are skipped. With all four
  // classes present, the result has four non-null procedures that differ from one another.
  std::map<Proc, ItemNotifyProc> procs;
  for (size_t n = 0; n < items.size() && n < std::size(kExpectedItems); ++n) {
    const Proc want = kExpectedItems[n].procWhileUp;
    if (want == Proc::kNone) continue;
    // For the first item of a class this check compares the procedure with itself. Only later
    // items of the class can fail it.
    auto [it, added] = procs.emplace(want, items[n]->notify);
    EXPECT_EQ(it->second, items[n]->notify) << "item #" << n + 1 << " has another procedure";
  }
  // Checks every pair once (a before b), so two classes sharing one procedure are reported.
  for (auto a = procs.begin(); a != procs.end(); ++a) {
    EXPECT_NE(a->second, nullptr);
    for (auto b = std::next(a); b != procs.end(); ++b) EXPECT_NE(a->second, b->second);
  }
  return procs;
}

// Looks up the procedure seen for a class. kNone, or a class that no item had, yields nullptr,
// which is what items without a procedure must carry.
ItemNotifyProc ProcOf(const std::map<Proc, ItemNotifyProc>& procs, Proc proc) {
  if (proc == Proc::kNone) return nullptr;
  const auto it = procs.find(proc);
  return it == procs.end() ? nullptr : it->second;
}

TEST_F(ParamsDialogLayoutTest, CreatesThe38ItemsInOrderWithTheirLayoutTextsAndProcedures) {
  // Only the fields the checks below read are copied.
  std::vector<sim::DialogItem> items;  // copies of the items while the dialog is up
  user().Inspect([&](const sim::DialogModel& dialog, sim::Host&) {
    for (const sim::DialogItem* item : ItemsOf(dialog)) {
      sim::DialogItem copy;
      copy.id = item->id;
      copy.kind = item->kind;
      copy.bounds = item->bounds;
      copy.text = item->text;
      copy.notify = item->notify;
      items.push_back(std::move(copy));
    }
  });
  // Fresh defaults open the dialog on page 0 with no stored rectangle of its own.
  ASSERT_EQ(Run(FreshDefaults(host().pluginRef())), kNoError);

  // CreateItem events in journal order; each one's item id and quoted type name are compared with
  // the row at the same position.
  const std::vector<Event> created = Events(Op::CreateItem);
  ASSERT_EQ(created.size(), std::size(kExpectedItems));
  ASSERT_EQ(items.size(), std::size(kExpectedItems));
  // Points into the local copies, which stop growing here, so the pointers stay valid for the rest
  // of the test.
  std::vector<const sim::DialogItem*> pointers;
  for (const sim::DialogItem& item : items) pointers.push_back(&item);
  const std::map<Proc, ItemNotifyProc> procs = ProceduresWhileUp(pointers);
  // Four classes: page, param, preset and OK.
  EXPECT_EQ(procs.size(), 4u);
  for (size_t n = 0; n < items.size(); ++n) {
    const ExpectedItem& want = kExpectedItems[n];
    const sim::DialogItem& got = items[n];
    SCOPED_TRACE("item #" + std::to_string(n + 1) + " (id " + std::to_string(want.id) + ")");
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(created[n].item, want.id);
    // The CreateItem line carries the type name in quotes, so the expected string wraps the
    // constant in quotes.
    EXPECT_EQ(created[n].word(2), "\"" + std::string(want.type) + "\"");
    EXPECT_TRUE(SameRect(got.bounds, want.bounds)) << Describe(got.bounds);
    EXPECT_EQ(got.text, want.text);
    // Items marked kNone must have a null procedure, since ProcOf returns nullptr for them.
    EXPECT_EQ(got.notify, ProcOf(procs, want.procWhileUp));
  }
}

// What each item gets between its CreateItem and the next item's.
TEST_F(ParamsDialogLayoutTest, EachItemGetsExactlyItsCreationSteps) {
  ParamBlock start = FreshDefaults(host().pluginRef());
  start.slot[kSlotPreview].i = 0;  // the Preview box takes its value from slot 0
  // The procedure each item has when its creation steps are done: read
  // when the next item is created, and for the last one at the first
  // GetItem after it.
  std::vector<ItemNotifyProc> procAtEnd;
  // Cleared once the last item's procedure has been read, so later host calls leave procAtEnd
  // alone.
  bool creating = true;
  // Runs at every host call. On the CreateItem for item k+1, the newest item in the dialog is
  // still item k, whose steps are done, so its procedure fills the last slot before a null slot is
  // pushed for k+1. With 38 slots filled, the next GetItem records item 38 and ends the capture.
  atCall = [&](Op op, sim::Host& host) {
    if (!creating || host.dialogs().openDialogs().empty()) return;
    const sim::DialogModel& dialog = *host.dialogs().openDialogs().back();
    // True only at the first GetItem after all 38 CreateItems. It is the point where popup filling
    // starts.
    const bool lastDone = procAtEnd.size() == std::size(kExpectedItems) && op == Op::GetItem;
    // The empty check skips the very first CreateItem, which has no earlier item to record.
    if ((op == Op::CreateItem || lastDone) && !procAtEnd.empty())
      procAtEnd.back() = dialog.items.back()->notify;
    if (op == Op::CreateItem) procAtEnd.push_back(nullptr);
    if (lastDone) creating = false;
  };
  std::map<Proc, ItemNotifyProc> procs;
  user().Inspect([&](const sim::DialogModel& dialog, sim::Host&) {
    // Gives the per-class procedures while the dialog is up, so each item's end-of-creation
    // procedure can be compared by class.
    procs = ProceduresWhileUp(ItemsOf(dialog));
  });
  ASSERT_EQ(Run(start), kNoError);
  // Still true would mean no GetItem followed the 38th creation, leaving the last slot unrecorded.
  EXPECT_FALSE(creating);
  EXPECT_EQ(procs.size(), 4u);

  // Groups the journal lines between one CreateItem and the next. Lines before the first
  // CreateItem, such as Size, belong to no item.
  std::vector<std::vector<std::string>> steps;  // per created item, its journal lines
  for (const Event& e : Events()) {
    if (e.op == Op::CreateItem) {
      steps.emplace_back();
      continue;
    }
    if (steps.empty()) continue;
    // Stops at the same GetItem boundary the hook uses, so the last item's steps exclude popup
    // filling.
    if (steps.size() == std::size(kExpectedItems) && e.op == Op::GetItem) break;  // popups next
    steps.back().push_back(e.line);
  }
  ASSERT_EQ(steps.size(), std::size(kExpectedItems));
  ASSERT_EQ(procAtEnd.size(), std::size(kExpectedItems));

  for (size_t n = 0; n < steps.size(); ++n) {
    const ExpectedItem& item = kExpectedItems[n];
    SCOPED_TRACE("item #" + std::to_string(n + 1) + " (id " + std::to_string(item.id) + ")");
    const std::string id = std::to_string(item.id);
    const std::string setText = "SetText " + id + " \"" + item.text + "\"";
    std::vector<std::string> want;
    ItemNotifyProc proc = nullptr;
    const std::string type = item.type;
    // The Preview box gets its value from the slot before its procedure and text, which is why the
    // start block sets that slot to 0. It ends creation with the param-class procedure.
    if (item.id == kItemPreview) {
      want = {"SetBooleanValue 3 0", "SetNotifyProc 3", setText};
      proc = ProcOf(procs, Proc::kParam);
    } else if (type == kCheck || item.id == kItemOk || item.id == kItemShuffle) {
      want = {"SetNotifyProc " + id, setText};
      proc = ProcOf(procs, item.procWhileUp);
    } else if (type == kStatic || item.id == kItemCancel) {
      want = {setText};
    }  // popups and spin edits: nothing
    EXPECT_THAT(steps[n], ElementsAreArray(want));
    EXPECT_EQ(procAtEnd[n], proc);
  }
}

TEST_F(ParamsDialogLayoutTest, PopupsHoldTheirEntriesWithIdsEqualToIndexes) {
  std::map<int32_t, std::vector<std::string>> texts;
  std::map<int32_t, std::vector<int32_t>> ids;
  user().Inspect([&](const sim::DialogModel& dialog, sim::Host&) {
    // 50 is the page popup, 51 the fill-mode popup and 52 the presets popup.
    for (int32_t popup : {50, 51, 52}) {
      texts[popup] = EntryTexts(ItemOf(dialog, popup));
      ids[popup] = EntryIds(ItemOf(dialog, popup));
    }
  });
  ASSERT_EQ(Run(FreshDefaults(host().pluginRef())), kNoError);

  // The leading and trailing spaces are part of the expected entry texts and must match exactly.
  const std::vector<std::string> pages = {" Headline settings", " Layer factor settings ",
                                          " Basic row settings "};
  const std::vector<std::string> fillModes = {
      " Fill all slots",
      " Fill slots random 50-50 ",
      " Fill slots random 70-30 ",
      " Fill slots random 20-80 ",
      " Fill alternate slots ",
      " Fill alternate slots (alternate layers) ",
      " Fill alternate slots (layer sync-ed)",
      " Slot matches layer",
      " Bounce back",
      " Fill third slot",
      " Fill slots random 50-50 (up to max 3 symbols) ",
  };
  const std::vector<std::string> presets = {
      " Basic Default settings",
      " Shrink symbols (from left to right) ",
      " Shrink Symbols (with pulse reset)",
      " Jitter angle between -90 and 90 ",
      " Jitter shift up and down (50pts)",
      " Increasing horizontal gap (Layers=10/initial)",
      " Total Reset",
      " Shrink symbols from layer to layer (Layers=10/initial)",
      " Raising Up (Layers=10/initial)",
      " Random symbols (Layers=10/initial)",
      " Shrink symbols Pulsed across layers (Layers=10/initial)",
      " Rotated symbols Pulsed across layers (Layers=10/initial)",
      " Equal row column grid",
      " Equal row column grid / Slanted",
      " Equal row column grid / Shrinking scale per row",
      " Two rows",
      " Two rows/reflected",
      " Break link with symbols",
  };
  // Ties each popup id to its expected list by reference; the lists are locals that outlive the
  // loop.
  const struct {
    int32_t item;
    const std::vector<std::string>& texts;
  } popups[] = {{50, pages}, {51, fillModes}, {52, presets}};

  for (const auto& popup : popups) {
    SCOPED_TRACE("popup " + std::to_string(popup.item));
    EXPECT_THAT(texts[popup.item], ElementsAreArray(popup.texts));
    std::vector<int32_t> want(popup.texts.size());
    // The expected ids are 0 to n-1, one per entry, in entry order.
    for (size_t i = 0; i < want.size(); ++i) want[i] = static_cast<int32_t>(i);
    EXPECT_THAT(ids[popup.item], ElementsAreArray(want));
  }
  // Each entry is added at the end of its list.
  std::vector<std::string> insertIndexes;
  // The index word of each InsertEntry line, in journal order across all three popups.
  for (const Event& e : Events(Op::InsertEntry)) insertIndexes.push_back(e.word(2));
  // Thirty-two insertions: 3 pages, then 11 fill modes, then 18 presets, each popup filled
  // completely before the next.
  ASSERT_EQ(insertIndexes.size(), 3u + 11u + 18u);
  for (size_t i = 0; i < insertIndexes.size(); ++i) {
    // Turns the running count back into a per-popup index. Insertions 0 to 2 map to themselves, 3
    // to 13 map to 0 to 10, and 14 to 31 map to 0 to 17. For example, i = 14 gives 0, the first
    // preset.
    const size_t expected = i < 3 ? i : i < 14 ? i - 3 : i - 14;
    EXPECT_EQ(insertIndexes[i], std::to_string(expected)) << "insertion " << i;
  }
}

// The popups show the block's page, fill mode and preset; the preset is
// shown, not applied, and the page's values and ranges are loaded.
TEST_F(ParamsDialogLayoutTest, OpensOnTheStoredPageFillModeAndPresetWithoutApplyingThePreset) {
  // A block edited for page 1, with preset 17 stored but not applied.
  ParamBlock start = EditedParams(1);
  start.slot[kSlotPreset].i = 17;
  user().Inspect([&](const sim::DialogModel& d, sim::Host&) {
    EXPECT_EQ(ItemOf(d, 50).activeEntry, 1);
    EXPECT_EQ(ItemOf(d, 51).activeEntry, 7);
    EXPECT_EQ(ItemOf(d, 52).activeEntry, 17);
    const sim::DialogItem& symbols = ItemOf(d, 4);
    // On page 1, each per-page item reads the slot one past its page-0 slot.
    EXPECT_EQ(symbols.value, start.slot[kSlotSymbols + 1].i);
    EXPECT_FALSE(symbols.isFloat);
    EXPECT_TRUE(symbols.hasMin);
    // Page 1's range for this item starts at -50, unlike page 0's minimum of 1 seen in the presets
    // test.
    EXPECT_EQ(symbols.minValue, -50);
    EXPECT_EQ(ItemOf(d, 5).value, start.slot[kSlotStartX + 1].f);
    EXPECT_TRUE(ItemOf(d, 5).isFloat);
    EXPECT_EQ(ItemOf(d, 30).booleanValue, start.slot[kSlotRandomSymbols + 1].i);
    EXPECT_EQ(ItemOf(d, 34).booleanValue, 1) << "the block's breakLink, not the preset's";
  });
  ASSERT_EQ(Run(start), kNoError);

  // Only the read-back's flags and rectangle moved.
  EXPECT_THAT(ChangedSlots(start, Stored()), ElementsAre(kSlotRunFromGo, kSlotPreviewPresent));
  EXPECT_EQ(Stored().slot[kSlotPreviewPresent].i, 0);
}

TEST_F(ParamsDialogLayoutTest, SizesTheDialogAndRestoresTheStoredRectangleOnlyWhenValid) {
  // A rectangle that differs from the sized one, so the two expected results can be told apart.
  const DialogRect stored{300, 200, 700, 650};
  for (const int32_t valid : {0, 1}) {
    SCOPED_TRACE("rectangle valid = " + std::to_string(valid));
    // Each pass runs on a new session, so journal counts and the stored record start over.
    NewSession();
    // Where the dialog stands when it is sized: its place as built from
    // its resource.
    DialogRect frame{};
    // Records where the dialog stands at its Size call, before any stored rectangle is applied.
    atCall = [&](Op op, sim::Host& host) {
      if (op == Op::Size && !host.dialogs().openDialogs().empty())
        frame = host.dialogs().openDialogs().back()->bounds;
    };
    ParamBlock start = FreshDefaults(host().pluginRef());
    start.slot[kSlotDialogBounds + 0].i = stored.left;
    start.slot[kSlotDialogBounds + 1].i = stored.top;
    start.slot[kSlotDialogBounds + 2].i = stored.right;
    start.slot[kSlotDialogBounds + 3].i = stored.bottom;
    start.slot[kSlotDialogBoundsValid].i = valid;
    DialogRect atOpen{};
    user().Inspect([&](const sim::DialogModel& d, sim::Host&) { atOpen = d.bounds; });
    ASSERT_EQ(Run(start), kNoError);
    atCall = nullptr;

    // The frame's origin plus 340 by 370. For example, a frame at 100,50 gives {100, 50, 440,
    // 420}.
    const DialogRect sized{frame.left, frame.top, frame.left + 340, frame.top + 370};
    EXPECT_FALSE(SameRect(sized, stored));
    const DialogRect expected = valid ? stored : sized;
    EXPECT_TRUE(SameRect(atOpen, expected)) << Describe(atOpen);
    const std::vector<Event> events = Events();
    const std::vector<Event> sizes = Events(Op::Size);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].line, "Size 340 370");
    // SetBoundsRect runs only for a valid stored rectangle, so its count equals valid (0 or 1).
    EXPECT_EQ(Count(Op::SetBoundsRect), valid);
    // Sizing comes before the first item is created.
    EXPECT_LT(Find(events, Op::Size), Find(events, Op::CreateItem));
    if (valid) {
      EXPECT_LT(Find(events, Op::Size), Find(events, Op::SetBoundsRect));
    }
    // Whichever rectangle was used, the read-back stores it and marks it valid.
    EXPECT_EQ(Stored().slot[kSlotDialogBoundsValid].i, 1);
    EXPECT_EQ(Stored().slot[kSlotDialogBounds + 0].i, expected.left);
    EXPECT_EQ(Stored().slot[kSlotDialogBounds + 3].i, expected.bottom);
  }
}

// The page popup is notified once its entries exist, before the fill-mode
// popup is filled; the read-back comes last, after the presets popup.
TEST_F(ParamsDialogLayoutTest, NotifiesThePagePopupThenTheSymbolsItem) {
  ASSERT_EQ(Run(FreshDefaults(host().pluginRef())), kNoError);

  const std::vector<Event> notes = Events(Op::SendNotify);
  // Exactly two notifications: the page popup (50), then the symbols spin edit (4).
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].item, 50);
  EXPECT_EQ(notes[1].item, 4);
  EXPECT_EQ(notes[0].word(2), "\"ADM User Changed Notifier\"");
  EXPECT_EQ(notes[1].word(2), "\"ADM User Changed Notifier\"");
  EXPECT_EQ(host().dialogs().lastInitStatus(), kNoError);

  const std::vector<Event> events = Events();
  const int firstNote = Find(events, Op::SendNotify);
  // Searches from just past the first notification to find the second one.
  const int secondNote = Find(events, Op::SendNotify, firstNote + 1);
  int lastPageEntry = -1, firstFillEntry = -1, lastPresetSelect = -1;
  for (int i = 0; i < static_cast<int>(events.size()); ++i) {
    const Event& e = events[i];
    // The last SetID on item 50 marks the point where its entries are complete.
    if (e.op == Op::SetID && e.item == 50) lastPageEntry = i;
    if (e.op == Op::InsertEntry && e.item == 51 && firstFillEntry < 0) firstFillEntry = i;
    if (e.op == Op::Select && e.item == 52) lastPresetSelect = i;
  }
  ASSERT_GE(lastPageEntry, 0);
  ASSERT_GE(lastPresetSelect, 0);
  EXPECT_LT(lastPageEntry, firstNote);
  // The page popup is notified before the fill-mode popup gets its first entry.
  EXPECT_LT(firstNote, firstFillEntry);
  // The symbols item is notified only after the last preset selection.
  EXPECT_LT(lastPresetSelect, secondNote);
  // The notification to item 50 ran the page handler (ranges) before the
  // read-back's GetBoundsRect.
  EXPECT_LT(Find(events, Op::SetMinIntValue), Find(events, Op::GetBoundsRect));
}

TEST_F(ParamsDialogLayoutTest, OpeningPreviewsOnlyWithPreviewOn) {
  // Preview on first, then off, each on a fresh session.
  for (int32_t preview : {1, 0}) {
    SCOPED_TRACE("preview " + std::to_string(preview));
    NewSession();
    ParamBlock start = FreshDefaults(host().pluginRef());
    start.slot[kSlotPreview].i = preview;
    // Starts at -1 so that an Inspect step that never ran shows up as a mismatch.
    int64_t previewsAtOpen = -1;
    user().Inspect([&](const sim::DialogModel&, sim::Host&) { previewsAtOpen = Previews(); });
    ASSERT_EQ(Run(start), kNoError);
    // Opening makes one preview when Preview is on and none when it is off.
    EXPECT_EQ(previewsAtOpen, preview);
    EXPECT_EQ(Stored().slot[kSlotPreviewPresent].i, preview);
    // The read-back clears the go flag in both passes.
    EXPECT_EQ(Stored().slot[kSlotRunFromGo].i, 0);
  }
}

}  // namespace
}  // namespace test
