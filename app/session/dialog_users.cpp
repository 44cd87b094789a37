/*
 * Plays simulated users that answer the dialog shown to them one action at a time. Each Next gets
 * the dialog model and gives an action, or nothing to leave the dialog as it is. PlanUser walks
 * fixed stages: preset, fill mode, Preview off, each setting (switching its page first), seeding
 * and re-ticking Preview, then OK. Any failure clicks Cancel and keeps the reason. SurveyUser
 * steps through every page of the parameter dialog and records its items, and ReaderUser only
 * records what each dialog shows. Dialogs other than the parameter dialog are read and answered
 * with nothing by all three.
 */
#include "app/session/dialog_users.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "record/closest_names.h"
#include "record/dialog_items.h"
#include "sim/number_text.h"
#include "sim/status_text.h"

namespace app {
namespace {

using sim::ItemKind;
using sim::UserAction;

// The action carries the entry's index as its number.
UserAction Select(int32_t item, int32_t index) {
  return {UserAction::Kind::kSelect, item, static_cast<double>(index)};
}
UserAction Click(int32_t item) { return {UserAction::Kind::kClick, item, 0}; }

bool IsParameterDialog(const sim::DialogModel& dialog) { return dialog.name == kParamsDialogName; }

// Gives -1 when there is no page popup, which matches no page, so a switch to the wanted page is
// always asked.
int32_t ShownPage(const sim::DialogModel& dialog) {
  const sim::DialogItem* popup = dialog.Item(kItemPagePopup);
  return popup ? popup->activeEntry : -1;
}

std::vector<std::string> EntryTexts(const sim::DialogItem& item) {
  std::vector<std::string> texts;
  for (const auto& entry : item.entries) texts.push_back(entry->text);
  return texts;
}

// The page's entry text, trimmed, for messages: "Basic row settings".
std::string PageTitle(const sim::DialogModel& dialog, int32_t page) {
  // Falls back to "page N" when there is no popup or the index is outside its entries.
  const sim::DialogItem* popup = dialog.Item(kItemPagePopup);
  if (popup && page >= 0 && page < static_cast<int32_t>(popup->entries.size()))
    return Trimmed(popup->entries[static_cast<size_t>(page)]->text);
  return std::string("page ") + std::to_string(page);
}

// Gives, for an item bounded by 0 and 10, "0 to 10"; for one with only a minimum of 1, "1 or
// more".
std::string RangeText(const sim::DialogItem& item) {
  if (item.hasMin && item.hasMax) return FormatNumber(item.minValue) + " to " + FormatNumber(item.maxValue);
  if (item.hasMin) return FormatNumber(item.minValue) + " or more";
  if (item.hasMax) return FormatNumber(item.maxValue) + " or less";
  return "any number";
}

// The label of a value item: the static text that ends left of it on its
// row, with "first field" or "second field" when the row has two values.
std::string LabelOf(const sim::DialogModel& dialog, const sim::DialogItem& item) {
  // Only items whose top edge is exactly the item's top count as its row. The nearest static text
  // is the one whose right edge lies furthest right without passing the item's left edge.
  const sim::DialogItem* label = nullptr;
  int32_t valuesLeft = 0, valuesRight = 0;
  for (const auto& other : dialog.items) {
    if (other->bounds.top != item.bounds.top || other.get() == &item) continue;
    if (other->kind == ItemKind::kStaticText && other->bounds.right <= item.bounds.left) {
      if (label == nullptr || other->bounds.right > label->bounds.right) label = other.get();
    } else if (other->kind == ItemKind::kSpinEdit) {
      (other->bounds.left < item.bounds.left ? valuesLeft : valuesRight)++;
    }
  }
  // Check boxes and push buttons carry their own text, so the scan of the row is not used for
  // them.
  if (item.kind == ItemKind::kCheckBox || item.kind == ItemKind::kPushButton) return sim::Quote(item.text);
  if (label == nullptr) return "";
  std::string text = sim::Quote(label->text);
  // Any spin edit to the left makes this the second field, even when others lie to the right.
  if (valuesLeft > 0) text += ", second field";
  else if (valuesRight > 0) text += ", first field";
  return text;
}

}  // namespace

std::string FormatNumber(double value) { return sim::NumberText(value); }

// Keeps only the static texts, in item order, with the dialog's name and caption.
ShownDialog ReadDialog(const sim::DialogModel& dialog) {
  ShownDialog shown{dialog.name, dialog.caption, {}};
  for (const auto& item : dialog.items)
    if (item->kind == ItemKind::kStaticText) shown.texts.push_back(item->text);
  return shown;
}

// A wanted text that reads wholly as an integer is taken as an id and compared with the index,
// even when an entry's text is that same number. Any other text is matched against the folded
// entries, and the first match wins. On failure, the error lists every entry with its id,
// right-aligned in four places.
std::optional<int32_t> FindEntry(const std::vector<std::string>& entries, const std::string& wanted,
                                 const char* what, std::string* error) {
  const std::string folded = Folded(wanted);
  int32_t id = -1;
  const auto [end, failure] = std::from_chars(folded.data(), folded.data() + folded.size(), id);
  const bool isNumber = !folded.empty() && failure == std::errc() && end == folded.data() + folded.size();
  for (size_t i = 0; i < entries.size(); ++i)
    if (isNumber ? id == static_cast<int32_t>(i) : Folded(entries[i]) == folded) return static_cast<int32_t>(i);

  std::string list;
  for (size_t i = 0; i < entries.size(); ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%4zu  ", i);
    list += "\n" + std::string(number) + Trimmed(entries[i]);
  }
  if (isNumber)
    *error = "there is no " + std::string(what) + " " + folded + " (ids 0 to " +
             std::to_string(static_cast<int64_t>(entries.size()) - 1) + "); they are:" + list;
  else {
    std::vector<std::string> texts;
    for (const std::string& entry : entries) texts.push_back(Trimmed(entry));
    // A guess, when there is one, is followed by the list on a new line; without one, "; give"
    // continues the sentence.
    const std::string guess = DidYouMean(Trimmed(wanted), texts);
    *error = "unknown " + std::string(what) + " '" + Trimmed(wanted) + "'" + guess +
             (guess.empty() ? "; give" : "\nGive") + " an id or a text:" + list;
  }
  return std::nullopt;
}

// --- PlanUser ---

std::optional<UserAction> PlanUser::Cancel(std::string why) {
  // Moving to kDone makes every later Next give nothing, so the Cancel click is the last action.
  error_ = std::move(why);
  stage_ = Stage::kDone;
  return Click(kItemCancel);
}

// The item must exist and have the kind the value needs. A spin edit is checked only against the
// bounds it has, and one that is not a float refuses fractions. For an item limited to 1 to 10,
// typing 2.5 cancels with "takes a whole number from 1 to 10".
std::optional<UserAction> PlanUser::Enter(const sim::DialogModel& dialog, const Setting& setting) {
  const ParamInfo& value = *setting.target.value;
  const std::string name = setting.target.FullName();
  const sim::DialogItem* item = dialog.Item(value.item);
  const ItemKind wanted = ValueKindOf(value) == ValueKind::kCheckBox ? ItemKind::kCheckBox : ItemKind::kSpinEdit;
  if (item == nullptr || item->kind != wanted)
    return Cancel("the dialog has no " + std::string(sim::ItemKindName(wanted)) + " for " + name +
                  " (item " + std::to_string(value.item) + ")");
  if (wanted == ItemKind::kCheckBox)
    return UserAction{UserAction::Kind::kCheck, value.item, setting.on ? 1.0 : 0.0};

  const double number = setting.number;
  const bool outside = (item->hasMin && number < item->minValue) || (item->hasMax && number > item->maxValue);
  const bool fraction = !item->isFloat && number != std::floor(number);
  if (outside || fraction) {
    std::string where;
    // The page is named only for values that belong to one page.
    if (setting.target.page != kEveryPage) where = " on the " + PageTitle(dialog, setting.target.page) + " page";
    return Cancel(name + "=" + setting.typed + " is not allowed: " + name + " takes " +
                  (item->isFloat ? "a number" : "a whole number") + " from " + RangeText(*item) + where);
  }
  return UserAction{UserAction::Kind::kSet, value.item, number};
}

// The last Preview setting decides preview_. Removing them all from the list means the settings
// stage never enters Preview. With none, preview_ stays empty and the Preview-off stage decides.
PlanUser::PlanUser(DialogPlan plan) : plan_(std::move(plan)) {
  // Preview is set after the seed, once: its earlier settings change nothing.
  auto& settings = plan_.settings;
  for (const Setting& setting : settings)
    if (setting.target.value->item == kItemPreview) preview_ = setting.on;
  settings.erase(std::remove_if(settings.begin(), settings.end(),
                                [](const Setting& s) { return s.target.value->item == kItemPreview; }),
                 settings.end());
}

// Each call gives at most one action. Each stage is advanced before it returns, so the next call
// carries on from the following stage. A break means the stage had nothing to do, and the loop
// moves straight on to the next one.
std::optional<UserAction> PlanUser::Next(const sim::DialogModel& dialog, sim::Host& host) {
  if (!IsParameterDialog(dialog)) {
    others_.push_back(ReadDialog(dialog));
    return std::nullopt;
  }
  sawParameterDialog_ = true;
  for (;;) {
    switch (stage_) {
      case Stage::kPreset:
        stage_ = Stage::kFill;
        if (plan_.preset) {
          const sim::DialogItem* popup = dialog.Item(kItemPresetPopup);
          if (popup == nullptr) return Cancel("the dialog has no presets popup");
          std::string why;
          const auto index = FindEntry(EntryTexts(*popup), *plan_.preset, "preset", &why);
          if (!index) return Cancel(why);
          return Select(kItemPresetPopup, *index);
        }
        break;
      case Stage::kFill:
        stage_ = Stage::kPreviewOff;
        if (plan_.fill) {
          const sim::DialogItem* popup = dialog.Item(kItemFillModePopup);
          if (popup == nullptr) return Cancel("the dialog has no fill-mode popup");
          std::string why;
          const auto index = FindEntry(EntryTexts(*popup), *plan_.fill, "fill mode", &why);
          if (!index) return Cancel(why);
          return Select(kItemFillModePopup, *index);
        }
        break;
      case Stage::kPreviewOff: {
        // Previews while the values go in would only draw random numbers.
        // Ticked again at the end unless the plan says otherwise, so that
        // the record keeps Preview as the dialog showed it.
        stage_ = Stage::kSettings;
        const sim::DialogItem* preview = dialog.Item(kItemPreview);
        if (preview != nullptr && preview->kind == ItemKind::kCheckBox && preview->booleanValue != 0) {
          // When the plan said nothing and Preview was ticked, it is remembered to be ticked
          // again. A plan that said off keeps it off.
          if (!preview_) preview_ = true;
          return UserAction{UserAction::Kind::kCheck, kItemPreview, 0.0};
        }
        break;
      }
      case Stage::kSettings: {
        if (nextSetting_ == plan_.settings.size()) {
          stage_ = Stage::kResult;
          break;
        }
        const Setting& setting = plan_.settings[nextSetting_];
        const int32_t page = setting.target.page;
        // The page is asked for once. If the popup still shows another page on the next call, the
        // switch failed and the plan cancels.
        if (page != kEveryPage && ShownPage(dialog) != page) {
          if (pageAsked_ == page)
            return Cancel("the page popup did not switch to page " + std::to_string(page));
          pageAsked_ = page;
          return Select(kItemPagePopup, page);
        }
        // Resetting lets a later setting ask for a page again, even one already visited.
        pageAsked_ = -1;
        ++nextSetting_;
        return Enter(dialog, setting);
      }
      case Stage::kResult: {
        // The generation that makes the result comes next: the go message
        // after OK, or the preview that ticking Preview makes.
        stage_ = Stage::kOk;
        // Seeding only here keeps the random numbers drawn by earlier steps from shifting the
        // result.
        if (plan_.seed) host.random().Seed(*plan_.seed);
        const sim::DialogItem* preview = dialog.Item(kItemPreview);
        // Preview is ticked again only when the plan asked for it or it had been ticked before.
        if (preview_.value_or(false) && preview != nullptr && preview->kind == ItemKind::kCheckBox)
          return UserAction{UserAction::Kind::kCheck, kItemPreview, 1.0};
        break;
      }
      case Stage::kOk:
        stage_ = Stage::kDone;
        // Records the largest precision among the float spin edits on the page shown when OK is
        // clicked.
        for (const auto& item : dialog.items)
          if (item->kind == ItemKind::kSpinEdit && item->isFloat) decimals_ = std::max(decimals_, item->precision);
        return Click(kItemOk);
      case Stage::kDone:
        return std::nullopt;
    }
  }
}

// --- SurveyUser ---

const ItemState* DialogSurvey::Find(int32_t page, int32_t item) const {
  // Gives null for a page never surveyed or an item not on it.
  if (page < 0 || page >= static_cast<int32_t>(pages.size())) return nullptr;
  for (const ItemState& state : pages[static_cast<size_t>(page)])
    if (state.id == item) return &state;
  return nullptr;
}

std::optional<UserAction> SurveyUser::Next(const sim::DialogModel& dialog, sim::Host&) {
  if (!IsParameterDialog(dialog)) {
    others_.push_back(ReadDialog(dialog));
    return std::nullopt;
  }
  // The page to survey is the count recorded so far. After pages 0 and 1, for example, it is page
  // 2, and a popup still showing page 1 is asked once to switch before the survey gives up.
  const int32_t page = static_cast<int32_t>(survey_.pages.size());
  // Every page has been recorded, so the dialog is closed.
  if (page >= kPageCount) return Click(kItemCancel);
  if (ShownPage(dialog) != page) {
    if (asked_ == page) return Click(kItemCancel);  // the page popup did not switch: stop here
    asked_ = page;
    return Select(kItemPagePopup, page);
  }
  // Each page overwrites the caption, so the last page's caption is kept.
  survey_.caption = dialog.caption;
  std::vector<ItemState> items;
  for (const auto& item : dialog.items) {
    ItemState state;
    state.id = item->id;
    state.kind = item->kind;
    state.bounds = item->bounds;
    state.text = item->text;
    state.isFloat = item->isFloat;
    state.hasMin = item->hasMin;
    state.hasMax = item->hasMax;
    state.minValue = item->minValue;
    state.maxValue = item->maxValue;
    state.value = item->value;
    state.booleanValue = item->booleanValue;
    state.entries = EntryTexts(*item);
    state.activeEntry = item->activeEntry;
    state.label = LabelOf(dialog, *item);
    items.push_back(std::move(state));
  }
  survey_.pages.push_back(std::move(items));
  // The next page is asked for at once, and asked_ is set so that a popup that does not switch
  // ends the survey on the next call.
  if (page + 1 < kPageCount) {
    asked_ = page + 1;
    return Select(kItemPagePopup, page + 1);
  }
  return Click(kItemCancel);
}

// --- ReaderUser ---

std::optional<UserAction> ReaderUser::Next(const sim::DialogModel& dialog, sim::Host&) {
  // Every dialog is recorded, the parameter dialog included, and none is answered.
  dialogs_.push_back(ReadDialog(dialog));
  return std::nullopt;
}

}  // namespace app
