// The About Dialog.
#pragma once

#include "api/message.h"
#include "record/dialog_items.h"


// "SP Interface" / "About": shows the About Dialog until the user presses
// OK. Always returns 0, even when the dialog cannot be shown.
Status ShowAboutBox(MessageData* message);

// The About Dialog's init procedure: hooks the OK button up.
Status InitAboutDialog(DialogRef dialog);
