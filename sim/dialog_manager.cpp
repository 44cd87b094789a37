/*
 * Simulates a host's dialog manager: builds a DialogModel from a dialog resource, runs it modally
 * by calling the init procedure and then playing user actions, and delivers each change to the
 * item's notify procedure. Actions come from driver_ when one is set, otherwise from queued_; when
 * they run out, the default button is pressed. Every step is printed through the host.
 */
#include "sim/dialog_manager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sim/host.h"
#include "sim/number_text.h"
#include "sim/status_text.h"

namespace sim {
namespace {

// Where a dialog opens when nothing says otherwise, in dialog units.
constexpr int32_t kDefaultLeft = 100;
constexpr int32_t kDefaultTop = 100;

// Unrecognized kinds become static text; both button kinds become push buttons, and Build marks
// the default one.
ItemKind KindOfTemplate(const std::string& kind) {
  if (kind == "default button" || kind == "button") return ItemKind::kPushButton;
  if (kind == "check box") return ItemKind::kCheckBox;
  if (kind == "edit") return ItemKind::kSpinEdit;
  if (kind == "black frame") return ItemKind::kFrame;
  return ItemKind::kStaticText;
}

}  // namespace

// Steps run in order: a NaN is replaced, the number is rounded, clamped and, for a float item,
// narrowed to float. With precision 1 and maximum 10, 12.34 becomes 12.3 and then 10; a
// whole-number item turns 2.5 into 3.
double KeepWithinBounds(const DialogItem& item, double number) {
  // Not a number: the entry is refused, and the item takes its minimum
  // (0 without one), as a field that cannot hold it would.
  if (std::isnan(number)) number = item.hasMin ? item.minValue : 0;
  if (!item.isFloat) {
    number = std::round(number);
  } else if (item.precision >= 0) {
    const double scale = std::pow(10.0, item.precision);
    number = std::round(number * scale) / scale;
  }
  if (item.hasMin && number < item.minValue) number = item.minValue;
  if (item.hasMax && number > item.maxValue) number = item.maxValue;
  // Narrowing keeps the value a float field would store, so 0.1 comes back as 0.100000001490116.
  return item.isFloat ? static_cast<double>(static_cast<float>(number)) : number;
}

DialogManager::DialogManager(Host& host) : host_(host) {}

std::unique_ptr<DialogModel> DialogManager::Build(const char* name, int32_t resourceId,
                                                  std::string* error) {
  const DialogTemplate* source = host_.resources().Dialog(resourceId);
  if (source == nullptr) {
    *error = "the module has no dialog resource " + std::to_string(resourceId);
    return nullptr;
  }
  auto dialog = std::make_unique<DialogModel>();
  dialog->name = name ? name : "";
  dialog->resourceId = resourceId;
  dialog->caption = source->caption;
  // A template 300 wide and 200 high opens at {100, 100, 400, 300}.
  dialog->bounds = {kDefaultLeft, kDefaultTop, kDefaultLeft + source->width,
                    kDefaultTop + source->height};
  for (const DialogItemTemplate& from : source->items) {
    auto item = std::make_unique<DialogItem>();
    // DefaultNotify reads this back pointer to end the dialog.
    item->dialog = dialog.get();
    item->id = from.id;
    item->kind = KindOfTemplate(from.kind);
    item->isDefault = from.kind == "default button";
    item->bounds = {from.x, from.y, from.x + from.width, from.y + from.height};
    item->text = from.text;
    dialog->items.push_back(std::move(item));
  }
  return dialog;
}

int32_t DialogManager::Modal(const char* name, int32_t resourceId, DialogInitProc init,
                             void* userData) {
  std::string error;
  std::unique_ptr<DialogModel> dialog = Build(name, resourceId, &error);
  const std::string quoted = Quote(name ? name : "");
  if (!dialog) {
    host_.Print("! dialog " + quoted + " cannot open: " + error);
    // Init is never called for a dialog that could not be built.
    return kNotAvailable;
  }
  dialog->userData = userData;
  open_.push_back(dialog.get());
  host_.Print("! dialog " + quoted + " opened");
  // The init status is only stored; the dialog is played whatever init returned.
  lastInitStatus_ = init != nullptr ? init(reinterpret_cast<DialogRef>(dialog.get())) : kNoError;

  std::string texts;
  for (const auto& item : dialog->items)
    if (item->kind == ItemKind::kStaticText) texts += " " + Quote(item->text);
  if (!texts.empty()) host_.Print("! dialog " + quoted + ":" + texts);

  Play(*dialog);
  open_.pop_back();
  host_.Print("! dialog " + quoted + " closed with " + std::to_string(dialog->result));
  return dialog->result;
}

void DialogManager::Play(DialogModel& dialog) {
  const std::string quoted = Quote(dialog.name);
  // When driver_ is set, queued_ is not read; an empty result from the source ends the loop.
  while (!dialog.ended) {
    std::optional<UserAction> action;
    if (driver_ != nullptr) {
      action = driver_->Next(dialog, host_);
    } else if (!queued_.empty()) {
      action = queued_.front();
      queued_.pop_front();
    }
    if (!action) break;
    host_.Print("! user " + action->Describe());
    std::string error;
    // A refused action is printed and the next one is played.
    if (!Apply(dialog, *action, &error)) host_.Print("! user: " + error);
  }
  if (dialog.ended) return;

  // The user is done: press the default button, as the Enter key would.
  DialogItem* button = nullptr;
  // The last item marked default wins; without one, item 1 is used.
  for (const auto& item : dialog.items)
    if (item->isDefault) button = item.get();
  if (button == nullptr) button = dialog.Item(1);
  host_.Print("! dialog " + quoted + ": no more user actions, pressing " +
              (button ? "item " + std::to_string(button->id) : std::string("nothing")));
  // Without a notify procedure, only an OK or Cancel button ends the dialog here.
  if (button != nullptr) Notify(*button, kADMUserChangedNotifier);
  if (!dialog.ended) {
    // A dialog whose default button does not close it cannot be left
    // open for ever: end it as that button would.
    dialog.ended = true;
    // Result is the button's id, or 0 when there is none.
    dialog.result = button ? button->id : 0;
  }
}

bool DialogManager::Apply(DialogModel& dialog, const UserAction& action, std::string* error) {
  // Checked before any change, so a refused action leaves the dialog as it was.
  if (const ActionProblem problem = CheckAction(dialog, action)) {
    *error = problem.Text();
    return false;
  }
  if (action.kind == UserAction::Kind::kBounds) {
    // Bounds change the dialog itself: no item is touched and no notification is sent.
    dialog.bounds = action.bounds;
    return true;
  }
  DialogItem* item = dialog.Item(action.item);
  switch (action.kind) {
    case UserAction::Kind::kSet:
      // With a maximum of 10, setting 25 stores 10.
      item->value = KeepWithinBounds(*item, action.value);
      break;
    case UserAction::Kind::kSelect:
      // The cast drops any fraction, so 2.7 selects entry 2.
      item->activeEntry = static_cast<int32_t>(action.value);
      break;
    case UserAction::Kind::kCheck:
      item->booleanValue = action.value != 0 ? 1 : 0;
      break;
    case UserAction::Kind::kClick:
    case UserAction::Kind::kBounds:
      break;
  }
  // Sent after the value is stored, so the notify procedure reads the new value; a click only
  // notifies.
  Notify(*item, kADMUserChangedNotifier);
  return true;
}

DialogItem* DialogManager::CreateItem(DialogModel& dialog, int32_t id, const char* type,
                                      const DialogRect& bounds) {
  ItemKind kind;
  if (type == nullptr) return nullptr;
  // An unknown or null type adds no item and gives null.
  if (std::strcmp(type, kADMPopupListType) == 0) kind = ItemKind::kPopupList;
  else if (std::strcmp(type, kADMSpinEditType) == 0) kind = ItemKind::kSpinEdit;
  else if (std::strcmp(type, kADMTextStaticType) == 0) kind = ItemKind::kStaticText;
  else if (std::strcmp(type, kADMTextCheckBoxType) == 0) kind = ItemKind::kCheckBox;
  else if (std::strcmp(type, kADMTextPushButtonType) == 0) kind = ItemKind::kPushButton;
  else return nullptr;
  auto item = std::make_unique<DialogItem>();
  item->dialog = &dialog;
  item->id = id;
  item->kind = kind;
  item->bounds = bounds;
  dialog.items.push_back(std::move(item));
  return dialog.items.back().get();
}

void DialogManager::Notify(DialogItem& item, const char* type) {
  if (item.notify == nullptr) {
    DefaultNotify(item);
    return;
  }
  // The notification lives on the stack only for this call; a null type is passed as empty text.
  Notification notification{&item, type ? type : ""};
  ++notifyDepth_;
  item.notify(reinterpret_cast<ItemRef>(&item), reinterpret_cast<NotifierRef>(&notification));
  --notifyDepth_;
}

void DialogManager::DefaultNotify(DialogItem& item) {
  // Only the first closing button sets the result; later presses leave it.
  if (item.kind == ItemKind::kPushButton && (item.id == kADMOkButtonId || item.id == kADMCancelButtonId) && !item.dialog->ended) {
    item.dialog->ended = true;
    item.dialog->result = item.id;
  }
}

void DialogManager::Select(ListEntry& entry) {
  // An entry with no owner is ignored; otherwise its index in the owner becomes the active entry.
  if (entry.owner != nullptr) entry.owner->activeEntry = entry.owner->IndexOf(&entry);
}

std::string UserAction::Describe() const {
  const auto number = NumberText;
  switch (kind) {
    case Kind::kSet: return "set " + std::to_string(item) + " " + number(value);
    case Kind::kSelect: return "select " + std::to_string(item) + " " + number(value);
    case Kind::kCheck: return "check " + std::to_string(item) + " " + number(value);
    case Kind::kClick: return "click " + std::to_string(item);
    case Kind::kBounds:
      return "bounds " + std::to_string(bounds.left) + " " + std::to_string(bounds.top) + " " +
             std::to_string(bounds.right) + " " + std::to_string(bounds.bottom);
  }
  return "";
}

}  // namespace sim
