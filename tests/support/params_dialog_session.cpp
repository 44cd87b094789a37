#include "tests/support/params_dialog_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "record/dialog_items.h"
#include "record/param_table.h"
#include "sim/stored_record.h"

namespace test {
namespace {

// Cuts at single blanks; a double quote starts a quoted run that stays one word, quotes included,
// and a backslash inside it keeps the next character, so an escaped quote does not close the run.
// Runs of blanks give no empty words because any is false after each cut. Example: ItemSetText 5
// "a b" gives three words, the last one "a b" with its quotes.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, escaped = false, any = false;
  for (char c : line) {
    if (quoted) {
      word += c;
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == ' ') {
      if (any) words.push_back(word);
      word.clear();
      any = false;
      continue;
    }
    if (c == '"') quoted = true;
    word += c;
    any = true;
  }
  if (any) words.push_back(word);
  return words;
}

// Calls whose second word names an item (for list and entry calls, "ID" or
// "ID#INDEX" of the popup).
bool NamesItem(sim::Op op) {
  using sim::Op;
  switch (op) {
    case Op::GetItem: case Op::CreateItem: case Op::SetNotifyProc: case Op::DefaultNotify:
    case Op::SendNotify: case Op::GetDialog: case Op::GetList: case Op::ItemSetText:
    case Op::SetBooleanValue: case Op::GetBooleanValue: case Op::SetIntValue:
    case Op::GetIntValue: case Op::SetFloatValue: case Op::GetFloatValue:
    case Op::SetMinIntValue: case Op::SetMaxIntValue: case Op::SetMinFloatValue:
    case Op::SetMaxFloatValue: case Op::SetUnits: case Op::SetPrecision:
    case Op::InsertEntry: case Op::IndexEntry: case Op::GetActiveEntry:
    case Op::EntrySetText: case Op::SetID: case Op::GetID: case Op::Select:
      return true;
    default:
      return false;
  }
}

// Reads the leading decimal number and accepts only the end of the word or '#' after it: "12#3"
// gives 12, the popup's id, while "abc" and "12x" give -1.
int32_t ItemNamed(const std::string& word) {
  char* end = nullptr;
  const long id = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || (*end != '\0' && *end != '#')) return -1;
  return static_cast<int32_t>(id);
}

}  // namespace

const std::string& Event::word(size_t n) const {
  static const std::string kNone;
  return n < words.size() ? words[n] : kNone;
}

ParamBlock FreshDefaults(PluginRef self) {
  ParamBlock block;
  std::memset(&block, kFreshHandleByte, sizeof(block));
  WriteParamDefaults(block, self);
  return block;
}

ParamBlock EditedParams(int32_t page) {
  ParamBlock block = FreshDefaults(reinterpret_cast<PluginRef>(uintptr_t{0x5090}));
  // Floats: slot + 1.5 is no default and no preset value, and lies within
  // every page's range.
  for (int32_t slot = kSlotSymbolToSymbolScale; slot <= kSlotJitterAngle + 2; ++slot) {
    block.slot[slot].f = static_cast<float>(slot) + 1.5f;
  }
  const int32_t ints[][2] = {
      {kSlotPreview, 0},          {kSlotSymbols + 0, 25},    {kSlotSymbols + 1, 3},
      {kSlotSymbols + 2, 4},      {kSlotLayers, 7},          {kSlotFillMode, 7},
      {kSlotPage, page},          {kSlotPulse + 0, 5},       {kSlotPulse + 1, 2},
      {kSlotPulse + 2, 9},        {kSlotRandomSymbols + 0, 1}, {kSlotRandomSymbols + 1, 1},
      {kSlotRandomSymbols + 2, 1}, {kSlotOrderedSymbols + 0, 0}, {kSlotOrderedSymbols + 1, 1},
      {kSlotOrderedSymbols + 2, 1}, {kSlotLinkProportional, 0}, {kSlotRandomSymbolCount, 1},
      {kSlotBreakLink, 1},        {kSlotPreset, 3},          {kSlotRunFromGo, 1},
      {kSlotPreviewPresent, 1},   {kSlotDialogBounds + 0, kEditedBounds.left},
      {kSlotDialogBounds + 1, kEditedBounds.top}, {kSlotDialogBounds + 2, kEditedBounds.right},
      {kSlotDialogBounds + 3, kEditedBounds.bottom}, {kSlotDialogBoundsValid, 1},
  };
  // Written after the floats, so a slot named in both places ends up with its integer value.
  for (const auto& [slot, value] : ints) block.slot[slot].i = value;
  return block;
}

std::vector<int32_t> ChangedSlots(const ParamBlock& a, const ParamBlock& b) {
  std::vector<int32_t> changed;
  // Compares every slot through its integer member, float slots included.
  for (int32_t slot = 0; slot < kParamSlotCount; ++slot) {
    if (a.slot[slot].i != b.slot[slot].i) changed.push_back(slot);
  }
  return changed;
}

// On a missing id the failure is recorded and a shared static item is returned, so the test goes
// on without a null reference.
const sim::DialogItem& ItemOf(const sim::DialogModel& dialog, int32_t id) {
  if (const sim::DialogItem* item = dialog.Item(id)) return *item;
  ADD_FAILURE() << "the dialog has no item " << id;
  static sim::DialogItem missing;
  return missing;
}

std::vector<std::string> EntryTexts(const sim::DialogItem& popup) {
  std::vector<std::string> texts;
  for (const auto& entry : popup.entries) texts.push_back(entry->text);
  return texts;
}

std::vector<int32_t> EntryIds(const sim::DialogItem& popup) {
  std::vector<int32_t> ids;
  for (const auto& entry : popup.entries) ids.push_back(entry->id);
  return ids;
}

// The observer lambda captures this, so it is removed before the fixture and its session go away.
ParamsDialogTest::~ParamsDialogTest() {
  if (session_) {
    host().dialogs().SetDriver(nullptr);
    host().SetCallObserver(nullptr);
  }
}

// The old host is unhooked before it is destroyed, and calls_ is cleared because its line indices
// point into the old journal. The observer is set only after startup, so startup's journal lines
// get no call and no op in Events.
void ParamsDialogTest::NewSession() {
  if (session_) {
    host().dialogs().SetDriver(nullptr);
    host().SetCallObserver(nullptr);
  }
  session_.reset();  // one host at a time is the current one
  calls_.clear();
  session_ = std::make_unique<Session>();
  session_->Run("startup\n");
  user_ = std::make_unique<StepDriver>();
  host().SetCallObserver([this](sim::Op op) { Observe(op); });
}

void ParamsDialogTest::Observe(sim::Op op) {
  sim::Host& h = host();
  // The journal's size before the call writes is the index of the line the call will write.
  Call call{op, h.journal().lines().size(), std::nullopt, h.dialogs().notifyDepth()};
  // Only the parameter dialog's user data is the record (an error report
  // opens a dialog of its own).
  for (const sim::DialogModel* dialog : h.dialogs().openDialogs())
    if (dialog->name == kParamsDialogName && dialog->userData != nullptr) call.record = RecordOf(*dialog);
  calls_.push_back(std::move(call));
  if (atCall) atCall(op, h);
}

// Stored() makes a record with the host's defaults when none exists, so start can be copied over
// it either way.
Status ParamsDialogTest::Run(const ParamBlock& start) {
  std::memcpy(&Stored(), &start, sizeof(ParamBlock));
  return RunAgain();
}

// The driver is moved out so that user() already sets up the next run's dialog, and playing lives
// until the Send returns; the driver is cleared afterwards so that later dialogs get no steps.
Status ParamsDialogTest::RunAgain() {
  // The user plays this run's dialog; the next run gets a new one.
  const std::unique_ptr<StepDriver> playing = std::move(user_);
  user_ = std::make_unique<StepDriver>();
  host().dialogs().SetDriver(playing.get());
  const Status status = host().Send(kAIFilterCaller, kAIFilterGetParametersSelector);
  host().dialogs().SetDriver(nullptr);
  return status;
}

ParamBlock& ParamsDialogTest::Stored() { return sim::StoredRecord(host()); }

std::vector<Event> ParamsDialogTest::Events() const {
  const auto& lines = session_->host().journal().lines();
  std::vector<Event> events;
  events.reserve(lines.size());
  for (const std::string& line : lines) {
    Event event;
    event.line = line;
    event.words = Words(line);
    event.user = line.rfind("! user ", 0) == 0 ||
                 line.find(": no more user actions, pressing") != std::string::npos;
    events.push_back(std::move(event));
  }
  for (const Call& call : calls_) {
    if (call.line >= events.size()) {
      ADD_FAILURE() << sim::OpName(call.op) << " wrote no journal line";
      continue;
    }
    Event& event = events[call.line];
    // A line already claimed by another call, or whose first word is not the call's name, means
    // the indices no longer line up.
    if (event.op || event.word(0) != sim::OpName(call.op)) {
      ADD_FAILURE() << sim::OpName(call.op) << " is not the call of journal line " << call.line
                    << ": " << event.line;
      continue;
    }
    event.op = call.op;
    event.record = call.record;
    event.depth = call.depth;
    if (NamesItem(call.op)) event.item = ItemNamed(event.word(1));
  }
  return events;
}

std::vector<Event> ParamsDialogTest::Events(sim::Op op) const {
  std::vector<Event> found;
  for (Event& event : Events()) {
    if (event.op == op) found.push_back(std::move(event));
  }
  return found;
}

int ParamsDialogTest::Find(const std::vector<Event>& events, sim::Op op, int from) {
  // A negative from is treated as 0.
  for (int i = std::max(from, 0); i < static_cast<int>(events.size()); ++i) {
    if (events[i].op == op) return i;
  }
  return -1;
}

// Only the latest line beginning with "Modal " counts: "Modal ... = 3" gives 3, and if that line
// has no " = " the result is -1 with no search further back.
int32_t ParamsDialogTest::ClosedBy() const {
  const auto& lines = session_->host().journal().lines();
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->rfind("Modal ", 0) != 0) continue;
    const size_t equals = it->rfind(" = ");
    if (equals == std::string::npos) return -1;
    return std::atoi(it->c_str() + equals + 3);
  }
  return -1;
}

}  // namespace test
