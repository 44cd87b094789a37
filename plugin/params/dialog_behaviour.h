// The notify procedures that give the parameter dialog its behaviour: the
// page popup, the read-back of every item into the parameter record, and
// the OK button.
//
// The dialog keeps no state of its own: each procedure finds the record
// through the dialog's user data on every call.
#pragma once

#include <cstdint>

#include "api/types.h"
#include "record/param_table.h"

// The spin edits whose range depends on the page shown, in the order in
// which the page switch gives their ranges and loads their values: items 4
// and 19 (integers), then the float items 5 to 15, 17 and 18. Their ranges
// and slots are in kParamInfos.
constexpr int32_t kRangedItemCount = 15;
extern const ParamInfo* const kRangedItems[kRangedItemCount];

// Decimal places shown by every float item.
constexpr int32_t kFloatPrecision = 5;

// Page popup: stores the page chosen in kSlotPage, gives every value item its
// range and notify procedure for that page, and loads the page's values
// into the items. Reads nothing else back and runs no preview.
void OnPageChanged(ItemRef item, NotifierRef notifier);

// Every value item, check box, the fill-mode popup and "Shuffle": reads
// every item back into the record, remembers the dialog's rectangle and,
// with Preview on, runs the generator as a live preview.
void OnParamChanged(ItemRef item, NotifierRef notifier);

// OK button: lets the button close the dialog, then remembers the dialog's
// rectangle.
void OnOk(ItemRef item, NotifierRef notifier);
