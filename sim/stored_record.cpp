/*
 * Gives back the host's kept parameter memory as a ParamBlock, making it the block's size with
 * defaults on first use.
 */
#include "sim/stored_record.h"

#include "record/param_table.h"

namespace sim {

ParamBlock& StoredRecord(Host& host) {
  if (void* memory = host.StoredParameters()) return *static_cast<ParamBlock*>(memory);
  auto& record = *static_cast<ParamBlock*>(host.MakeStoredParameters(sizeof(ParamBlock)));
  WriteParamDefaults(record, host.pluginRef());
  return record;
}

}  // namespace sim
