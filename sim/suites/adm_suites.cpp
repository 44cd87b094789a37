// The dialog manager suites: string lists, alerts, modal dialogs and their
// items, lists and entries. The work is the DialogManager's; these
// functions count, fault and journal each call.
//
// Handles are the dialog manager's own records: a DialogRef is a
// DialogModel, an ItemRef and a ListRef are the DialogItem (a popup and its
// list are one record), an EntryRef is a ListEntry. A null handle is
// answered with nothing done.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sim/dialog_manager.h"
#include "sim/host.h"
#include "sim/number_text.h"
#include "sim/status_text.h"
#include "sim/suites/registry.h"

namespace sim {
namespace {

// These casts only reinterpret the pointer and check nothing, so each handle must be one this
// dialog manager gave out for that kind of record.
DialogModel* D(DialogRef dialog) { return reinterpret_cast<DialogModel*>(dialog); }
DialogItem* I(ItemRef item) { return reinterpret_cast<DialogItem*>(item); }
DialogItem* L(ListRef list) { return reinterpret_cast<DialogItem*>(list); }
ListEntry* E(EntryRef entry) { return reinterpret_cast<ListEntry*>(entry); }
ItemRef ToItem(DialogItem* item) { return reinterpret_cast<ItemRef>(item); }
EntryRef ToEntry(ListEntry* entry) { return reinterpret_cast<EntryRef>(entry); }

// Journal names for records: an item is named by its id, and a null one as "null".
std::string Id(const DialogItem* item) { return item ? std::to_string(item->id) : "null"; }
// An entry is named by its owner's id, '#', and its position in the owner's list, e.g. "12#0" for
// the first entry of item 12; an entry with no owner is named "null#-1".
std::string Id(const ListEntry* entry) {
  if (entry == nullptr) return "null";
  return Id(entry->owner) + "#" + std::to_string(entry->owner ? entry->owner->IndexOf(entry) : -1);
}
std::string Number(double value) { return NumberText(value); }
std::string Rect(const DialogRect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

// Counts the call and journals it when the journal is on.
Host& Call(Op op) {
  // Enter's status is discarded here, so the operation's work goes ahead whatever it returns; only
  // GetIndexString and Modal, which call Enter themselves, act on a failed status.
  Host& host = Host::Current();
  host.Enter(op);
  return host;
}
template <typename F>
void Journal(Host& host, F line) {
  // The line is built only while tracing, so the lambdas cost nothing with the journal off.
  // Setters journal before their work, getters after it, so a getter's line shows the value it
  // returns.
  if (host.tracing()) host.Trace(line());
}

// --- ADM Basic Suite ---

// Index i of string list n is the module's string resource n + i; past
// the end of the list the text is empty. The text is cut to maxLength - 1
// characters and always ends in a zero byte.
Status GetIndexString(PluginRef, int32_t listId, int32_t index, char* buffer, int32_t maxLength) {
  Host& host = Host::Current();
  const Status status = host.Enter(Op::GetIndexString);
  std::string text;
  // On a failed Enter the text stays empty, so the buffer still gets a terminated empty string
  // along with the failure; a missing resource also gives an empty text, but with kNoError.
  if (status == kNoError) text = host.resources().String(listId + index).value_or("");
  // With maxLength 0 or less the buffer is not touched at all; with maxLength 4 and the text
  // "Hello", "Hel" and a zero byte are copied.
  if (maxLength > 0) {
    const size_t length = std::min(text.size(), static_cast<size_t>(maxLength - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    // Cut to match the buffer, so the journal shows what the plugin received rather than the whole
    // resource.
    text.resize(length);
  }
  Journal(host, [&] {
    return "GetIndexString " + std::to_string(listId) + " " + std::to_string(index) + " " +
           std::to_string(maxLength) + " = " + Quote(text) + " -> " + FormatStatus(status);
  });
  return status;
}

void MessageAlert(const char* text) {
  Host& host = Call(Op::MessageAlert);
  Journal(host, [&] { return "MessageAlert " + Quote(text); });
  // The alert is only printed with a "! alert: " prefix; the call returns at once without waiting
  // for any answer.
  host.Print(std::string("! alert: ") + text);
}

// --- ADM Dialog Suite ---

int32_t Modal(PluginRef, const char* name, int32_t resourceId, int32_t style, DialogInitProc init,
              void* userData) {
  Host& host = Host::Current();
  const Status status = host.Enter(Op::Modal);
  // This first line records the request, with the status appended only when Enter failed; a second
  // line after the dialog closes records its result.
  Journal(host, [&] {
    return "Modal " + Quote(name ? name : "") + " " + std::to_string(resourceId) + " " +
           std::to_string(style) + (status ? " -> " + FormatStatus(status) : "");
  });
  // A dialog that cannot be shown answers the failure as its closing item.
  if (status != kNoError) return status;
  // The dialog manager runs the dialog with the plugin's init procedure and user data, and its
  // answer is returned unchanged.
  const int32_t result = host.dialogs().Modal(name, resourceId, init, userData);
  Journal(host, [&] { return "Modal " + Quote(name ? name : "") + " = " + std::to_string(result); });
  return result;
}

void* GetUserData(DialogRef dialog) {
  Host& host = Call(Op::GetUserData);
  Journal(host, [] { return std::string("GetUserData"); });
  return dialog ? D(dialog)->userData : nullptr;
}

void Size(DialogRef dialog, int32_t width, int32_t height) {
  Host& host = Call(Op::Size);
  Journal(host, [&] { return "Size " + std::to_string(width) + " " + std::to_string(height); });
  if (!dialog) return;
  // Size keeps the top-left corner and moves only right and bottom; bounds 10 20 60 40 with width
  // 100 and height 50 become 10 20 110 70.
  D(dialog)->bounds.right = D(dialog)->bounds.left + width;
  D(dialog)->bounds.bottom = D(dialog)->bounds.top + height;
}

void SetBoundsRect(DialogRef dialog, const DialogRect* bounds) {
  Host& host = Call(Op::SetBoundsRect);
  Journal(host, [&] { return "SetBoundsRect " + (bounds ? Rect(*bounds) : "null"); });
  // The whole rectangle is replaced, so this can move the dialog as well as resize it.
  if (dialog && bounds) D(dialog)->bounds = *bounds;
}

void GetBoundsRect(DialogRef dialog, DialogRect* bounds) {
  Host& host = Call(Op::GetBoundsRect);
  // Read before journaling so the line shows the bounds handed back; with a null dialog or pointer
  // nothing is written and "null" is journaled.
  if (dialog && bounds) *bounds = D(dialog)->bounds;
  Journal(host, [&] { return "GetBoundsRect = " + (dialog && bounds ? Rect(*bounds) : "null"); });
}

ItemRef GetItem(DialogRef dialog, int32_t id) {
  Host& host = Call(Op::GetItem);
  // Whatever Item finds is handed back; when it finds nothing the handle is null and the journal
  // line ends in "= null".
  DialogItem* item = dialog ? D(dialog)->Item(id) : nullptr;
  Journal(host, [&] { return "GetItem " + std::to_string(id) + (item ? "" : " = null"); });
  return ToItem(item);
}

ItemRef CreateItem(DialogRef dialog, int32_t id, const char* type, const DialogRect* bounds,
                   ItemInitProc init, void*) {
  Host& host = Call(Op::CreateItem);
  // Both dialog and bounds must be non-null, or no item is made and init is never called; the
  // trailing user pointer is not used.
  DialogItem* item = dialog && bounds ? host.dialogs().CreateItem(*D(dialog), id, type, *bounds) : nullptr;
  Journal(host, [&] {
    return "CreateItem " + std::to_string(id) + " " + Quote(type ? type : "") + " " +
           (bounds ? Rect(*bounds) : "null") + (item ? "" : " = null");
  });
  // init runs after CreateItem's own journal line, so any calls it makes are journaled after that
  // line.
  if (item && init) init(ToItem(item));
  return ToItem(item);
}

// --- ADM Item Suite ---

void SetNotifyProc(ItemRef item, ItemNotifyProc proc) {
  Host& host = Call(Op::SetNotifyProc);
  Journal(host, [&] { return "SetNotifyProc " + Id(I(item)) + (proc ? "" : " null"); });
  // A null proc is stored too, which clears any notifier set earlier.
  if (item) I(item)->notify = proc;
}

void DefaultNotify(ItemRef item, NotifierRef) {
  Host& host = Call(Op::DefaultNotify);
  Journal(host, [&] { return "DefaultNotify " + Id(I(item)); });
  if (item) host.dialogs().DefaultNotify(*I(item));
}

void SendNotify(ItemRef item, const char* type) {
  Host& host = Call(Op::SendNotify);
  Journal(host, [&] { return "SendNotify " + Id(I(item)) + " " + Quote(type ? type : ""); });
  if (item) host.dialogs().Notify(*I(item), type);
}

DialogRef GetDialog(ItemRef item) {
  Host& host = Call(Op::GetDialog);
  Journal(host, [&] { return "GetDialog " + Id(I(item)); });
  // The item's back pointer to its dialog model is handed out as the dialog handle, the same
  // record D casts a DialogRef back to.
  return item ? reinterpret_cast<DialogRef>(I(item)->dialog) : nullptr;
}

ListRef GetList(ItemRef item) {
  Host& host = Call(Op::GetList);
  // Only a popup list item has a list; its list handle is the item's own pointer, so L on that
  // handle gives the same DialogItem back.
  const bool popup = item && I(item)->kind == ItemKind::kPopupList;
  Journal(host, [&] { return "GetList " + Id(I(item)) + (popup ? "" : " = null"); });
  return popup ? reinterpret_cast<ListRef>(item) : nullptr;
}

void ItemSetText(ItemRef item, const char* text) {
  Host& host = Call(Op::ItemSetText);
  Journal(host, [&] { return "SetText " + Id(I(item)) + " " + Quote(text ? text : ""); });
  // A null text clears the item's text to empty.
  if (item) I(item)->text = text ? text : "";
}

void SetBooleanValue(ItemRef item, int32_t value) {
  Host& host = Call(Op::SetBooleanValue);
  Journal(host, [&] { return "SetBooleanValue " + Id(I(item)) + " " + std::to_string(value); });
  // Values set here are stored as 0 or 1; SetBooleanValue(item, 5) reads back as 1.
  if (item) I(item)->booleanValue = value != 0 ? 1 : 0;
}

int32_t GetBooleanValue(ItemRef item) {
  Host& host = Call(Op::GetBooleanValue);
  const int32_t value = item ? I(item)->booleanValue : 0;
  Journal(host, [&] { return "GetBooleanValue " + Id(I(item)) + " = " + std::to_string(value); });
  return value;
}

void SetIntValue(ItemRef item, int32_t value) {
  Host& host = Call(Op::SetIntValue);
  Journal(host, [&] { return "SetIntValue " + Id(I(item)) + " " + std::to_string(value); });
  if (!item) return;
  // Int and float values share the one double field; isFloat only records which kind of setter
  // last wrote it.
  I(item)->value = value;
  I(item)->isFloat = false;
}

int32_t GetIntValue(ItemRef item) {
  Host& host = Call(Op::GetIntValue);
  // A null item or a NaN value reads as 0; otherwise the value is rounded to nearest with halves
  // away from zero and then clamped to the int32 range, so 2.5 gives 3, -2.5 gives -3 and 1e10
  // gives INT32_MAX.
  const double number = item && !std::isnan(I(item)->value) ? std::round(I(item)->value) : 0;
  const int32_t value = number >= INT32_MAX ? INT32_MAX : number <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(number);
  Journal(host, [&] { return "GetIntValue " + Id(I(item)) + " = " + std::to_string(value); });
  return value;
}

void SetFloatValue(ItemRef item, Real value) {
  Host& host = Call(Op::SetFloatValue);
  Journal(host, [&] { return "SetFloatValue " + Id(I(item)) + " " + Number(value); });
  if (!item) return;
  I(item)->value = value;
  I(item)->isFloat = true;
}

Real GetFloatValue(ItemRef item) {
  Host& host = Call(Op::GetFloatValue);
  // The stored double is converted to Real, so a value set by SetIntValue reads back here as a
  // number too.
  const Real value = item ? static_cast<Real>(I(item)->value) : 0;
  Journal(host, [&] { return "GetFloatValue " + Id(I(item)) + " = " + Number(value); });
  return value;
}

// Shared by the four bound setters: it raises the has flag and stores the bound on the min or max
// side, and also sets isFloat, so an int bound set on a float item turns the item back to int.
void SetBound(Op op, const char* name, ItemRef item, double value, bool isMin, bool isFloat) {
  Host& host = Call(op);
  Journal(host, [&] { return std::string(name) + " " + Id(I(item)) + " " + Number(value); });
  if (!item) return;
  DialogItem& target = *I(item);
  (isMin ? target.hasMin : target.hasMax) = true;
  (isMin ? target.minValue : target.maxValue) = value;
  target.isFloat = isFloat;
}
// Int bounds are widened to double, so one stored bound serves both kinds of item.
void SetMinIntValue(ItemRef item, int32_t v) { SetBound(Op::SetMinIntValue, "SetMinIntValue", item, v, true, false); }
void SetMaxIntValue(ItemRef item, int32_t v) { SetBound(Op::SetMaxIntValue, "SetMaxIntValue", item, v, false, false); }
void SetMinFloatValue(ItemRef item, Real v) { SetBound(Op::SetMinFloatValue, "SetMinFloatValue", item, v, true, true); }
void SetMaxFloatValue(ItemRef item, Real v) { SetBound(Op::SetMaxFloatValue, "SetMaxFloatValue", item, v, false, true); }

void SetUnits(ItemRef item, int32_t units) {
  Host& host = Call(Op::SetUnits);
  Journal(host, [&] { return "SetUnits " + Id(I(item)) + " " + std::to_string(units); });
  // Stored without any range check; units and places keep whatever the plugin passes.
  if (item) I(item)->units = units;
}

void SetPrecision(ItemRef item, int32_t places) {
  Host& host = Call(Op::SetPrecision);
  Journal(host, [&] { return "SetPrecision " + Id(I(item)) + " " + std::to_string(places); });
  if (item) I(item)->precision = places;
}

// --- ADM List Suite ---

EntryRef InsertEntry(ListRef list, int32_t index) {
  Host& host = Call(Op::InsertEntry);
  Journal(host, [&] { return "InsertEntry " + Id(L(list)) + " " + std::to_string(index); });
  if (!list) return nullptr;
  DialogItem& popup = *L(list);
  const int32_t count = static_cast<int32_t>(popup.entries.size());
  // An index below zero or past the end appends; with 3 entries, index -1 or 7 inserts at 3, while
  // index 1 puts the new entry before the old second one.
  const int32_t at = index < 0 || index > count ? count : index;
  // The list owns each entry through a unique_ptr, so the returned handle points at a record that
  // stays put when the vector grows or shifts.
  auto entry = std::make_unique<ListEntry>();
  entry->owner = &popup;
  ListEntry* made = entry.get();
  popup.entries.insert(popup.entries.begin() + at, std::move(entry));
  // An active entry at or after the insertion point moves down one place so it still names the
  // same entry; with active 1 and an insert at 0 it becomes 2. Since at is never negative, a
  // negative activeEntry is left alone.
  if (popup.activeEntry >= at) ++popup.activeEntry;
  return ToEntry(made);
}

EntryRef IndexEntry(ListRef list, int32_t index) {
  Host& host = Call(Op::IndexEntry);
  ListEntry* entry = nullptr;
  // Unlike InsertEntry, an out-of-range index here gives null instead of meaning the end.
  if (list && index >= 0 && index < static_cast<int32_t>(L(list)->entries.size()))
    entry = L(list)->entries[index].get();
  Journal(host, [&] { return "IndexEntry " + Id(L(list)) + " " + std::to_string(index) + (entry ? "" : " = null"); });
  return ToEntry(entry);
}

EntryRef GetActiveEntry(ListRef list) {
  Host& host = Call(Op::GetActiveEntry);
  ListEntry* entry = nullptr;
  // An active index outside the list, a negative one included, means there is no active entry and
  // gives null.
  if (list && L(list)->activeEntry >= 0 && L(list)->activeEntry < static_cast<int32_t>(L(list)->entries.size()))
    entry = L(list)->entries[L(list)->activeEntry].get();
  Journal(host, [&] { return "GetActiveEntry " + Id(L(list)) + " = " + Id(entry); });
  return ToEntry(entry);
}

// --- ADM Entry Suite ---

void EntrySetText(EntryRef entry, const char* text) {
  Host& host = Call(Op::EntrySetText);
  Journal(host, [&] { return "SetText " + Id(E(entry)) + " " + Quote(text ? text : ""); });
  // A null text clears the entry's text to empty.
  if (entry) E(entry)->text = text ? text : "";
}

void SetID(EntryRef entry, int32_t id) {
  Host& host = Call(Op::SetID);
  Journal(host, [&] { return "SetID " + Id(E(entry)) + " " + std::to_string(id); });
  if (entry) E(entry)->id = id;
}

int32_t GetID(EntryRef entry) {
  Host& host = Call(Op::GetID);
  const int32_t id = entry ? E(entry)->id : 0;
  Journal(host, [&] { return "GetID " + Id(E(entry)) + " = " + std::to_string(id); });
  return id;
}

void Select(EntryRef entry, int32_t select) {
  Host& host = Call(Op::Select);
  Journal(host, [&] { return "Select " + Id(E(entry)) + " " + std::to_string(select); });
  // Select with 0 is journaled but changes nothing.
  if (entry && select) host.dialogs().Select(*E(entry));
}

}  // namespace

// Each table lists its functions in the order of its suite struct's fields, so reordering either
// side sends calls to the wrong function.
const ADMBasicSuite kADMBasicSuiteTable = {GetIndexString, MessageAlert};
const ADMDialogSuite kADMDialogSuiteTable = {Modal,         GetUserData, Size,      SetBoundsRect,
                                             GetBoundsRect, GetItem,     CreateItem};
const ADMItemSuite kADMItemSuiteTable = {
    SetNotifyProc,  DefaultNotify,  SendNotify,       GetDialog,        GetList,
    ItemSetText,    SetBooleanValue, GetBooleanValue, SetIntValue,      GetIntValue,
    SetFloatValue,  GetFloatValue,  SetMinIntValue,   SetMaxIntValue,   SetMinFloatValue,
    SetMaxFloatValue, SetUnits,     SetPrecision};
const ADMListSuite kADMListSuiteTable = {InsertEntry, IndexEntry, GetActiveEntry};
const ADMEntrySuite kADMEntrySuiteTable = {EntrySetText, SetID, GetID, Select};

}  // namespace sim
