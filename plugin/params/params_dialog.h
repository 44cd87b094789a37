// The parameter dialog: its items, their layout and the init procedure that
// builds them inside the empty dialog frame of resource 16100.
#pragma once

#include <cstdint>

#include "api/adm_dialog_suite.h"
#include "api/adm_item_suite.h"
#include "api/types.h"
#include "record/dialog_items.h"

// Size of the dialog's content after the init, in dialog manager units.
constexpr int32_t kParamsDialogWidth = 340;
constexpr int32_t kParamsDialogHeight = 370;

// One item of the dialog as the init creates it. Right after CreateItem the
// item gets, in this order and each only where given: its boolean value
// from kSlotPreview (the Preview box only), its notify procedure, its text.
// Popups and spin edits get nothing at creation: their lists, ranges,
// values and procedures come later in the init and from OnPageChanged.
struct DialogItemLayout {
  int32_t id;
  const char* type;         // a k...Type item type name
  DialogRect bounds;        // left, top, right, bottom
  const char* text;         // null: no text
  ItemNotifyProc notify;    // null: none installed at creation
  bool showsPreviewFlag;    // SetBooleanValue from kSlotPreview at creation
};

constexpr int32_t kDialogItemCount = 38;

// The items in creation order.
extern const DialogItemLayout kDialogItems[kDialogItemCount];

// The dialog's init procedure: sizes the dialog, moves it to the rectangle
// the block remembers, creates the items, fills the three popups and
// notifies the page popup and then the "Symbols" item, so that the page is
// loaded and the block read back once (which previews when Preview is on).
// The block is the dialog's user data. Always returns 0.
Status InitParamsDialog(DialogRef dialog);
