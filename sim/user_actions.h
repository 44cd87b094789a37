// What the user does inside a modal dialog, and who decides it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/dialog_model.h"

namespace sim {

class Host;

struct UserAction {
  enum class Kind { kSet, kSelect, kCheck, kClick, kBounds };
  Kind kind = Kind::kClick;
  int32_t item = 0;      // the item's id (all but kBounds)
  double value = 0;      // kSet: the number entered; kSelect: the entry index; kCheck: 0 or 1
  DialogRect bounds{};   // kBounds

  std::string Describe() const;
};

// What keeps a user action from being carried out in a dialog.
struct ActionProblem {
  enum class Kind {
    kNone,       // the action fits the dialog
    kNoItem,     // the dialog has no item of the id
    kWrongItem,  // the item is not of the kind the action works on
    kNoEntry,    // the popup has no entry of the index
  };
  Kind kind = Kind::kNone;
  int32_t item = 0;         // the item's id
  ItemKind itemKind{};      // kWrongItem: the item's kind
  ItemKind wanted{};        // kWrongItem: the kind the action works on
  int32_t entry = 0;        // kNoEntry: the index asked for
  size_t entries = 0;       // kNoEntry: the popup's entries

  explicit operator bool() const { return kind != Kind::kNone; }
  // The problem in the words the host's journal prints ("the dialog has no
  // item 9", "item 4 is a spin edit, not a button"); empty for kNone.
  std::string Text() const;
};

// Checks an action against the dialog before it is carried out: the item
// it names is there and of the kind the action works on (a spin edit for
// set, a popup holding the entry for select, a check box for check, a
// button for click). Moving the dialog (bounds) names no item and always
// fits. The dialog manager applies only what passes, and the dialog page's
// server refuses what does not, in its own words.
ActionProblem CheckAction(const DialogModel& dialog, const UserAction& action);

// Plays the user of a modal dialog. The dialog manager asks it for the next
// action until the dialog ends; the dialog and the host (its document, the
// redraws made so far) can be read at every step.
class DialogDriver {
 public:
  virtual ~DialogDriver() = default;
  // The next action, or nothing when the user is done: the dialog manager
  // then presses the dialog's default button.
  virtual std::optional<UserAction> Next(const DialogModel& dialog, Host& host) = 0;
};

}  // namespace sim
