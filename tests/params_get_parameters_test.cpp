// "AI Get Parameters": the record's creation, the modal dialog around it
// and Cancel taking back what the dialog did, on the stand-in host.
#include <cstring>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/suites.h"
#include "plugin/host/suite_table.h"
#include "plugin/params/get_parameters.h"
#include "plugin/params/params_dialog.h"
#include "record/param_table.h"
#include "tests/support/params_dialog_session.h"

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using sim::Op;

using ParamsGetParametersTest = ParamsDialogTest;

TEST_F(ParamsGetParametersTest, RunsTheModalDialogOnTheStoredRecord) {
  const ParamBlock start = EditedParams(0);
  void* userData = nullptr;
  void* storedWhileUp = nullptr;
  size_t items = 0;
  user().Inspect([&](const sim::DialogModel& dialog, sim::Host& host) {
    userData = dialog.userData;
    storedWhileUp = host.StoredParameters();
    items = dialog.items.size();
  });
  ASSERT_EQ(Run(start), kNoError);
  const std::vector<Event> modal = Events(Op::Modal);
  ASSERT_EQ(modal.size(), 1u);
  EXPECT_EQ(modal[0].line, "Modal \"Zorv_Quillane\" 16100 0") << "name, resource and style";
  EXPECT_GT(items, 0u) << "the init procedure built the dialog";
  EXPECT_EQ(host().dialogs().lastInitStatus(), kNoError);
  EXPECT_EQ(userData, storedWhileUp) << "the record itself is the user data";
  EXPECT_EQ(userData, *StoredHandle());
  EXPECT_EQ(Count(Op::NewHandle), 0);
}

TEST_F(ParamsGetParametersTest, FirstRunCreatesTheRecordWithItsDefaults) {
  DialogRect bounds{};
  user().Inspect([&](const sim::DialogModel& dialog, sim::Host&) { bounds = dialog.bounds; });
  ASSERT_EQ(StoredHandle(), nullptr);
  ASSERT_EQ(RunFirst(), kNoError);

  const std::vector<Event> handles = Events(Op::NewHandle);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].word(1), "292");
  ASSERT_NE(StoredHandle(), nullptr);

  // The defaults over fresh host memory, with what the opening read-back
  // wrote: the go flag, the preview flag and the rectangle.
  ParamBlock want = FreshDefaults(host().pluginRef());
  want.slot[kSlotRunFromGo].i = 0;
  want.slot[kSlotPreviewPresent].i = 1;
  want.slot[kSlotDialogBounds + 0].i = bounds.left;
  want.slot[kSlotDialogBounds + 1].i = bounds.top;
  want.slot[kSlotDialogBounds + 2].i = bounds.right;
  want.slot[kSlotDialogBounds + 3].i = bounds.bottom;
  want.slot[kSlotDialogBoundsValid].i = 1;
  EXPECT_THAT(ChangedSlots(want, Stored()), IsEmpty());
  EXPECT_EQ(Stored().slot[63].i, static_cast<int32_t>(kFreshHandleWord)) << "reserved, unwritten";
  EXPECT_EQ(Stored().slot[kSlotPluginRef].i, PluginRefSlotValue(host().pluginRef()));
  EXPECT_EQ(Previews(), 1) << "Preview is on by default";
}

TEST_F(ParamsGetParametersTest, SecondRunFindsTheRecordAndKeepsIt) {
  user().Set(kItemSymbols, 33);
  ASSERT_EQ(RunFirst(), kNoError);
  const MemoryHandle first = StoredHandle();
  EXPECT_EQ(Stored().slot[kSlotPluginRef].i, PluginRefSlotValue(host().pluginRef()));
  // A value the defaults would not write back: the record is kept, not
  // made again.
  const int32_t kept = PluginRefSlotValue(host().pluginRef()) ^ 0x5A5A;
  Stored().slot[kSlotPluginRef].i = kept;

  ASSERT_EQ(RunAgain(), kNoError);
  EXPECT_EQ(StoredHandle(), first);
  EXPECT_EQ(Count(Op::NewHandle), 1);
  EXPECT_EQ(Stored().slot[kSlotSymbols].i, 33);
  EXPECT_EQ(Stored().slot[kSlotPluginRef].i, kept);
}

TEST_F(ParamsGetParametersTest, AFailingNewHandleEndsBeforeTheDialog) {
  host().faults().FailOperation(Op::NewHandle, {0, -1, MakeCode("HNDL")});
  EXPECT_EQ(RunFirst(), MakeCode("HNDL"));
  EXPECT_EQ(StoredHandle(), nullptr);
  // The parameter dialog never opens (the error report may open its own).
  for (const Event& modal : Events(Op::Modal))
    EXPECT_EQ(modal.line.find(kParamsDialogName), std::string::npos) << modal.line;
}

// The stand-in host always hands back memory, so a host whose NewHandle
// succeeds without storing a handle is played here by two suite functions
// of the test's own, on the plug-in's code linked into the test.
int gModalCalls = 0;
Status NewHandleWithoutHandle(uint32_t, MemoryHandle*) { return kNoError; }
int32_t CountingModal(PluginRef, const char*, int32_t, int32_t, DialogInitProc, void*) {
  ++gModalCalls;
  return kItemOk;
}

TEST(ParamsGetParametersNoHandle, NoHandleFromTheHostEndsBeforeTheDialog) {
  static const AIMdMemorySuite kMemory = {NewHandleWithoutHandle};
  static const ADMDialogSuite kDialog = {CountingModal, nullptr, nullptr, nullptr,
                                         nullptr,       nullptr, nullptr};
  gSuites[kSuiteMdMemory] = &kMemory;
  gSuites[kSuiteADMDialog] = &kDialog;
  gModalCalls = 0;
  FilterMessage message{{reinterpret_cast<PluginRef>(uintptr_t{0x5010}), nullptr, nullptr},
                        nullptr, nullptr};
  EXPECT_EQ(GetFilterParameters(&message), kOutOfMemory);
  EXPECT_EQ(message.parameters, nullptr);
  EXPECT_EQ(gModalCalls, 0);
  for (auto& suite : gSuites) suite = nullptr;
}

TEST_F(ParamsGetParametersTest, OkKeepsWhatTheDialogStored) {
  user().Select(kItemPresetPopup, 17).Set(kItemGapX, 44.0);
  EXPECT_EQ(Run(EditedParams(0)), kNoError);
  EXPECT_EQ(Stored().slot[kSlotPreset].i, 17);
  EXPECT_EQ(Stored().slot[kSlotBreakLink].i, 1);
  EXPECT_EQ(Stored().slot[kSlotGapX].f, 44.0f);
  EXPECT_EQ(Stored().slot[kSlotPreviewPresent].i, 1) << "the go message keeps the preview";
  EXPECT_EQ(Count(Op::UndoChanges), Previews()) << "only the previews undo";
}

// Cancel after edits, a preset, a page switch, a moved dialog and several
// previews: the previews' art goes and the record is as the dialog found
// it, except that no preview is present any more.
TEST_F(ParamsGetParametersTest, CancelRestoresTheRecordExactly) {
  ParamBlock start = EditedParams(1);
  start.slot[kSlotPreview].i = 1;
  const size_t artBefore = host().document().liveArtCount();
  user().Set(kItemSymbols, 40).Select(kItemPresetPopup, 6).Select(kItemPagePopup, 2)
      .Move({1, 2, 341, 372}).Click(kItemShuffle)
      .Inspect([&](const sim::DialogModel&, sim::Host& host) {
        EXPECT_GT(host.document().liveArtCount(), artBefore) << "the previews made art";
      })
      .Click(kItemCancel);
  EXPECT_EQ(Run(start), kCancelled);
  EXPECT_EQ(ClosedBy(), kItemCancel);

  ParamBlock want = start;
  want.slot[kSlotPreviewPresent].i = 0;
  EXPECT_THAT(ChangedSlots(want, Stored()), IsEmpty());
  EXPECT_EQ(std::memcmp(&want, &Stored(), sizeof(ParamBlock)), 0);
  EXPECT_EQ(host().document().liveArtCount(), artBefore);

  // One UndoChanges after the dialog closed, besides those of the previews,
  // and nothing else but the release of the message's suites.
  const std::vector<Event> events = Events();
  int closed = -1;
  for (int i = 0; i < static_cast<int>(events.size()); ++i)
    if (events[i].line == "Modal \"Zorv_Quillane\" = 2") closed = i;
  ASSERT_GE(closed, 0);
  std::vector<Op> afterClose;
  for (size_t i = static_cast<size_t>(closed) + 1; i < events.size(); ++i)
    if (events[i].op && events[i].op != Op::ReleaseSuite) afterClose.push_back(*events[i].op);
  EXPECT_THAT(afterClose, ElementsAre(Op::UndoChanges));
  EXPECT_EQ(Count(Op::UndoChanges), Previews() + 1);
}

TEST_F(ParamsGetParametersTest, CancelOnTheFirstRunLeavesTheDefaults) {
  user().Set(kItemLayers, 5).Click(kItemCancel);
  EXPECT_EQ(RunFirst(), kCancelled);
  ParamBlock want = FreshDefaults(host().pluginRef());
  want.slot[kSlotPreviewPresent].i = 0;
  EXPECT_THAT(ChangedSlots(want, Stored()), IsEmpty());
}

TEST_F(ParamsGetParametersTest, AFailingUndoOnCancelIsReturnedAndNothingRestored) {
  ParamBlock start = EditedParams(0);
  start.slot[kSlotPreview].i = 0;  // no preview, so UndoChanges runs only for Cancel
  start.slot[kSlotPreviewPresent].i = 0;
  ParamBlock left{};
  host().faults().FailOperation(Op::UndoChanges, {0, -1, MakeCode("UNDO")});
  user().Tick(kItemPreview, true)  // preview (its undo fails: nothing made)
      .Set(kItemSymbols, 77)
      .Inspect([&](const sim::DialogModel& dialog, sim::Host&) { left = RecordOf(dialog); })
      .Click(kItemCancel);
  EXPECT_EQ(Run(start), MakeCode("UNDO"));
  EXPECT_THAT(ChangedSlots(left, Stored()), IsEmpty());
  EXPECT_EQ(Stored().slot[kSlotSymbols].i, 77);
  // The preview failed too, so its flag was never left set.
  EXPECT_EQ(Stored().slot[kSlotPreviewPresent].i, 0);
}

}  // namespace
}  // namespace test
