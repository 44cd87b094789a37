// Where the parameter procedures find the filter's record: in the memory
// handle the host keeps with the filter, and, while the parameter dialog
// runs, in the dialog's user data.
#pragma once

#include "api/types.h"
#include "record/param_block.h"

// The record a parameter handle holds.
inline ParamBlock& HandleRecord(MemoryHandle handle) { return *static_cast<ParamBlock*>(*handle); }

// The record the parameter dialog works on (its user data), found afresh on
// every call: the dialog keeps no state of its own.
ParamBlock& DialogRecord(DialogRef dialog);
