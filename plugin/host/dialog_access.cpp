/*
 * Thin wrappers over the dialog, item, list and entry suites.
 */
#include "plugin/host/dialog_access.h"

#include "plugin/host/suite_table.h"

ItemRef DialogItemOf(DialogRef dialog, int32_t itemId) {
  return sADMDialog()->GetItem(dialog, itemId);
}

int32_t ActiveEntryId(DialogRef dialog, int32_t popupId) {
  // A popup is a dialog item. Its entry is reached through the item's list, and the result is that
  // entry's own id, not its index.
  const ListRef list = sADMItem()->GetList(DialogItemOf(dialog, popupId));
  return sADMEntry()->GetID(sADMList()->GetActiveEntry(list));
}

void SelectEntryAt(DialogRef dialog, int32_t popupId, int32_t index) {
  const ListRef list = sADMItem()->GetList(DialogItemOf(dialog, popupId));
  sADMEntry()->Select(sADMList()->IndexEntry(list, index), 1);
}

void OnOkDefault(ItemRef item, NotifierRef notifier) { sADMItem()->DefaultNotify(item, notifier); }
