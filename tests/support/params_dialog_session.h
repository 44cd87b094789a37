// Tests of the parameter dialog on the stand-in host: the real module in a
// sim::Host, the user played by a StepDriver, and every host call noted
// with what the host held when it began (the open dialog's record, the
// notify procedures running) beside the line the journal wrote for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/types.h"
#include "record/param_block.h"
#include "sim/host.h"
#include "tests/support/session.h"
#include "tests/support/step_driver.h"

namespace sim {
// Operation names in test messages.
inline void PrintTo(Op op, std::ostream* out) { *out << OpName(op); }
}  // namespace sim

namespace test {

// One line of the journal, with what the host held when the call that
// wrote it began.
struct Event {
  std::string line;
  std::vector<std::string> words;    // the line cut at blanks; a quoted text is one word
  std::optional<sim::Op> op;         // the host call that wrote the line; none for
                                     // message markers and "!" lines
  int32_t item = -1;                 // the item an item, list or entry call names (for
                                     // lists and entries, the popup's id); -1 for none
  std::optional<ParamBlock> record;  // the parameter dialog's record at the start of the
                                     // call, while that dialog is open
  int depth = 0;                     // notify procedures running at the call
  bool user = false;                 // a user action begins here ("! user ...", or the
                                     // default button pressed when the user is done)

  // Word n, or "" past the end.
  const std::string& word(size_t n) const;
};

// The byte the stand-in host fills new handle memory with, so that slots
// left unwritten show.
constexpr uint8_t kFreshHandleByte = 0xCD;
constexpr uint32_t kFreshHandleWord = 0xCDCDCDCDu;

// A new record as the get-parameters handling makes it in the stand-in
// host's memory: fresh handle memory with the defaults written over it.
ParamBlock FreshDefaults(PluginRef self);

// A record whose every value differs from its default and from every value
// a preset writes, all within the dialog's ranges, showing `page`. Preview
// is off; the go and preview flags are set; the dialog rectangle
// (kEditedBounds) is valid.
constexpr DialogRect kEditedBounds{12, 14, 352, 384};
ParamBlock EditedParams(int32_t page);

// The slots whose bits differ between the two records.
std::vector<int32_t> ChangedSlots(const ParamBlock& a, const ParamBlock& b);

// The item of the dialog with this id; a test failure when there is none.
const sim::DialogItem& ItemOf(const sim::DialogModel& dialog, int32_t id);
// A popup's entries: their texts and ids in list order.
std::vector<std::string> EntryTexts(const sim::DialogItem& popup);
std::vector<int32_t> EntryIds(const sim::DialogItem& popup);
// A record's memory as a record.
inline ParamBlock& RecordOf(const sim::DialogModel& dialog) {
  return *static_cast<ParamBlock*>(dialog.userData);
}

// A started session of the module, the dialog's user, and the host calls
// noted as above. Run... send the host's get-parameters message alone and
// return its status; user() plays the dialog that it opens.
class ParamsDialogTest : public ::testing::Test {
 protected:
  ParamsDialogTest() { NewSession(); }
  ~ParamsDialogTest() override;

  // A fresh host with the module started, as for the first test case: for
  // tables of cases that each need a host of their own.
  void NewSession();

  sim::Host& host() { return session_->host(); }
  // The user of the next Run; each Run has a new one.
  StepDriver& user() { return *user_; }

  // The host already keeps `start` as the filter's parameters.
  Status Run(const ParamBlock& start);
  // Same, with the record the previous run left.
  Status RunAgain();
  // First use of the filter: no parameters yet.
  Status RunFirst() {
    EXPECT_EQ(StoredHandle(), nullptr) << "the filter has parameters already";
    return RunAgain();
  }

  // The record the host keeps now (made with its defaults when none is).
  ParamBlock& Stored();
  // The host's handle of the filter's parameters, null when none.
  MemoryHandle StoredHandle() { return host().currentFilter().parameters; }

  // Every line of the journal so far, as events.
  std::vector<Event> Events() const;
  // The events of one host call, in order.
  std::vector<Event> Events(sim::Op op) const;
  // Index in Events() of the first event of op at or after `from`, or -1.
  static int Find(const std::vector<Event>& events, sim::Op op, int from = 0);

  int64_t Count(sim::Op op) { return host().CallCount(op); }
  // Preview runs begun: the generator is the only caller of GetCurrentSymbol.
  int64_t Previews() { return Count(sim::Op::GetCurrentSymbol); }
  // The item that closed the last dialog, from the journal; -1 when none did.
  int32_t ClosedBy() const;

  // Run at every host call, before it is carried out.
  std::function<void(sim::Op, sim::Host&)> atCall;

 private:
  struct Call {
    sim::Op op;
    size_t line;  // index of the journal line the call writes
    std::optional<ParamBlock> record;
    int depth;
  };
  void Observe(sim::Op op);

  std::unique_ptr<Session> session_;
  std::unique_ptr<StepDriver> user_;
  std::vector<Call> calls_;
};

}  // namespace test
