// Small steps every dialog of the plug-in takes through the dialog suites:
// finding an item, reading and choosing a popup's entry, and the default
// handling of an OK button. Valid only while the suites are held.
#pragma once

#include <cstdint>

#include "api/types.h"

// The dialog's item with this id.
ItemRef DialogItemOf(DialogRef dialog, int32_t itemId);

// The id of the entry selected in a popup.
int32_t ActiveEntryId(DialogRef dialog, int32_t popupId);

// Makes the entry at the index of the popup's list the selected one.
// Selecting from the program runs no notify procedure.
void SelectEntryAt(DialogRef dialog, int32_t popupId, int32_t index);

// Notify procedure of an OK button that needs nothing else: the dialog
// manager's own handling, which closes the dialog with that item.
void OnOkDefault(ItemRef item, NotifierRef notifier);
