/*
 * Reads the record back from the dialog's user data on every call.
 */
#include "plugin/params/record_access.h"

#include "plugin/host/suite_table.h"

ParamBlock& DialogRecord(DialogRef dialog) {
  return *static_cast<ParamBlock*>(sADMDialog()->GetUserData(dialog));
}
