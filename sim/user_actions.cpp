/*
 * Checks a user action against a dialog and words the problem it finds. CheckAction maps the
 * action's kind to the item kind it needs, looks the item up and compares kinds. For a select it
 * also checks the entry index. ActionProblem::Text turns the result into the journal's sentence.
 */
#include "sim/user_actions.h"

namespace sim {

ActionProblem CheckAction(const DialogModel& dialog, const UserAction& action) {
  ActionProblem problem;
  problem.item = action.item;
  ItemKind wanted = ItemKind::kPushButton;
  switch (action.kind) {
    case UserAction::Kind::kSet: wanted = ItemKind::kSpinEdit; break;
    case UserAction::Kind::kSelect: wanted = ItemKind::kPopupList; break;
    case UserAction::Kind::kCheck: wanted = ItemKind::kCheckBox; break;
    case UserAction::Kind::kClick: wanted = ItemKind::kPushButton; break;
    // A bounds action names no item, so it passes as kNone with only the id copied.
    case UserAction::Kind::kBounds: return problem;
  }
  const DialogItem* item = dialog.Item(action.item);
  if (item == nullptr) {
    problem.kind = ActionProblem::Kind::kNoItem;
    return problem;
  }
  if (item->kind != wanted) {
    problem.kind = ActionProblem::Kind::kWrongItem;
    problem.itemKind = item->kind;
    problem.wanted = wanted;
    return problem;
  }
  if (action.kind == UserAction::Kind::kSelect) {
    // The index is whole and within 0 to 2^31-1 as the script and the page
    // read it.
    const int32_t index = static_cast<int32_t>(action.value);
    if (index < 0 || index >= static_cast<int32_t>(item->entries.size())) {
      problem.kind = ActionProblem::Kind::kNoEntry;
      problem.entry = index;
      problem.entries = item->entries.size();
    }
  }
  return problem;
}

std::string ActionProblem::Text() const {
  switch (kind) {
    case Kind::kNone: break;
    case Kind::kNoItem: return "the dialog has no item " + std::to_string(item);
    case Kind::kWrongItem:
      return "item " + std::to_string(item) + " is a " + ItemKindName(itemKind) + ", not a " + ItemKindName(wanted);
    case Kind::kNoEntry:
      return "popup " + std::to_string(item) + " has no entry " + std::to_string(entry) + " (it has " +
             std::to_string(entries) + ")";
  }
  // kNone falls through to the empty text.
  return "";
}

}  // namespace sim
