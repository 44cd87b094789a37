// Random sequences of user actions in the parameter dialog: values typed
// into any item (any float, NaN and infinities included), popup entries
// in and out of range, check boxes, buttons, and actions on the wrong kind
// of item. The dialog ends with the user's OK or Cancel or, when the
// actions run out, its default button. Cancel must leave the document and
// the stored record as they were; the go message after OK must answer 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "record/param_block.h"
#include "record/param_table.h"
#include "fuzz/module_host.h"
#include "sim/host.h"
#include "sim/stored_record.h"

namespace {

using sim::UserAction;

// The items of the dialog, with the action each takes.
struct ItemKind {
  int32_t id;
  UserAction::Kind kind;
};
constexpr ItemKind kItems[] = {
    {1, UserAction::Kind::kClick},   {2, UserAction::Kind::kClick},   {40, UserAction::Kind::kClick},
    {3, UserAction::Kind::kCheck},   {30, UserAction::Kind::kCheck},  {31, UserAction::Kind::kCheck},
    {32, UserAction::Kind::kCheck},  {33, UserAction::Kind::kCheck},  {34, UserAction::Kind::kCheck},
    {50, UserAction::Kind::kSelect}, {51, UserAction::Kind::kSelect}, {52, UserAction::Kind::kSelect},
    {4, UserAction::Kind::kSet},     {5, UserAction::Kind::kSet},     {6, UserAction::Kind::kSet},
    {7, UserAction::Kind::kSet},     {8, UserAction::Kind::kSet},     {9, UserAction::Kind::kSet},
    {10, UserAction::Kind::kSet},    {11, UserAction::Kind::kSet},    {12, UserAction::Kind::kSet},
    {13, UserAction::Kind::kSet},    {14, UserAction::Kind::kSet},    {15, UserAction::Kind::kSet},
    {16, UserAction::Kind::kSet},    {17, UserAction::Kind::kSet},    {18, UserAction::Kind::kSet},
    {19, UserAction::Kind::kSet},
};
constexpr size_t kItemCount = sizeof kItems / sizeof kItems[0];

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  float Float() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = (bits << 8) | Byte();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Up to 30 actions read from the bytes.
std::vector<UserAction> Actions(const uint8_t* data, size_t size) {
  Reader in(data, size);
  std::vector<UserAction> actions;
  while (in.more() && actions.size() < 30) {
    const uint8_t choice = in.Byte();
    const ItemKind& item = kItems[(choice & 0x7F) % kItemCount];
    UserAction action;
    action.item = item.id;
    action.kind = item.kind;
    // Now and then an action on the wrong kind of item, or on no item.
    if ((choice & 0x80) && (in.Byte() & 7) == 0) {
      action.kind = static_cast<UserAction::Kind>(in.Byte() % 4);
      if (in.Byte() & 1) action.item = static_cast<int8_t>(in.Byte());
    }
    switch (action.kind) {
      case UserAction::Kind::kSet:
        // The counts stay small so that every preview is quick; any other
        // value may be any float.
        if (action.item == 4 || action.item == 16 || action.item == 19)
          action.value = static_cast<int8_t>(in.Byte()) % 13;
        else
          action.value = (choice & 0x80) ? in.Float() : static_cast<int8_t>(in.Byte()) * 3.5;
        break;
      case UserAction::Kind::kSelect: action.value = static_cast<int8_t>(in.Byte()) % 20; break;
      case UserAction::Kind::kCheck: action.value = in.Byte() & 1; break;
      default: break;
    }
    actions.push_back(action);
  }
  return actions;
}

class Player : public sim::DialogDriver {
 public:
  explicit Player(std::vector<UserAction> actions) : actions_(std::move(actions)) {}
  std::optional<UserAction> Next(const sim::DialogModel& dialog, sim::Host&) override {
    if (dialog.name != "Zorv_Quillane" || next_ >= actions_.size()) return std::nullopt;
    return actions_[next_++];
  }

 private:
  std::vector<UserAction> actions_;
  size_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ModuleHost& f = fuzz::TheModuleHost();
  ParamBlock& block = sim::StoredRecord(f.host);
  WriteParamDefaults(block, f.host.pluginRef());
  ParamBlock before;
  std::memcpy(&before, &block, sizeof before);
  f.host.random().Seed(size);

  Player player(Actions(data, size));
  f.host.dialogs().SetDriver(&player);
  const Status status = f.host.Filter();
  f.host.dialogs().SetDriver(nullptr);
  if (status == kCancelled) {
    if (f.host.document().liveArtCount() != 0 || f.host.document().layers().size() != 1) __builtin_trap();
    if (std::memcmp(&before, &sim::StoredRecord(f.host), sizeof before) != 0) __builtin_trap();
  } else if (status != kNoError && status != kMemoryFull) {
    __builtin_trap();  // OK, then a go that ends in success or at the host's art limit
  }
  f.host.document().UndoChanges();
  if (f.host.Leftovers().size() != 1) __builtin_trap();
  f.out.str("");
  return 0;
}
