#include "plugin/params/get_parameters.h"

#include <cstring>

#include "plugin/host/suite_table.h"
#include "record/param_block.h"
#include "plugin/params/params_dialog.h"
#include "plugin/params/record_access.h"
#include "record/param_table.h"

Status GetFilterParameters(FilterMessage* message) {
  if (message->parameters == nullptr) {
    // First use of the filter: the host keeps the new record as the
    // filter's parameters from now on.
    const Status status = sMdMemory()->NewHandle(sizeof(ParamBlock), &message->parameters);
    if (status != kNoError) return status;
    if (message->parameters == nullptr || *message->parameters == nullptr) return kOutOfMemory;
    WriteParamDefaults(HandleRecord(message->parameters), message->d.self);
  }

  // What Cancel puts back: every slot, as the dialog finds them.
  ParamBlock snapshot;
  std::memcpy(&snapshot, &HandleRecord(message->parameters), sizeof(ParamBlock));

  const int32_t closedBy =
      sADMDialog()->Modal(message->d.self, kParamsDialogName, kParamsDialogResource,
                          kParamsDialogStyle, InitParamsDialog, &HandleRecord(message->parameters));
  if (closedBy == kItemOk) return kNoError;

  // Cancelled: take the previews' art out of the document, then the
  // dialog's changes out of the record.
  const Status status = sUndo()->UndoChanges();
  if (status != kNoError) return status;
  ParamBlock& block = HandleRecord(message->parameters);
  std::memcpy(&block, &snapshot, sizeof(ParamBlock));
  block.slot[kSlotPreviewPresent].i = 0;
  return kCancelled;
}
