/*
 * Runs the About Dialog modally; its init procedure gives the OK button the dialog manager's
 * default handling, so pressing OK closes it.
 */
#include "plugin/host/about_box.h"

#include "plugin/host/dialog_access.h"
#include "plugin/host/suite_table.h"

Status ShowAboutBox(MessageData* message) {
  sADMDialog()->Modal(message->self, kAboutDialogName, kAboutDialogId, 0, InitAboutDialog, nullptr);
  return kNoError;
}

Status InitAboutDialog(DialogRef dialog) {
  sADMItem()->SetNotifyProc(sADMDialog()->GetItem(dialog, kADMOkButtonId), OnOkDefault);
  return kNoError;
}
