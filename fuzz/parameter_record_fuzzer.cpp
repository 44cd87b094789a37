// A stored parameter record of arbitrary bytes, then the host repeats the
// filter (a go message alone). The counts are kept small here (slots per
// row, their change per pass, rows and passes) so that every execution is
// fast; every other slot keeps its bytes: NaN, infinities, the largest
// floats, any fill mode, pulse or flag. The go message must answer 0, and
// undoing the use must leave the document as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "record/param_block.h"
#include "record/param_table.h"
#include "fuzz/module_host.h"
#include "sim/host.h"
#include "sim/stored_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ModuleHost& f = fuzz::TheModuleHost();
  ParamBlock& block = sim::StoredRecord(f.host);
  WriteParamDefaults(block, f.host.pluginRef());
  std::memcpy(&block, data, size < sizeof block ? size : sizeof block);
  block.slot[PageSlot(kSlotSymbols, 0)].i %= 24;
  block.slot[PageSlot(kSlotSymbols, 1)].i %= 8;
  block.slot[PageSlot(kSlotSymbols, 2)].i %= 8;
  block.slot[kSlotLayers].i %= 4;
  f.host.random().Seed(size);

  if (f.host.Go() != kNoError) __builtin_trap();
  f.host.document().UndoChanges();
  if (f.host.document().liveArtCount() != 0 || f.host.document().layers().size() != 1) __builtin_trap();
  if (f.host.Leftovers().size() != 1) __builtin_trap();  // the plug-in's globals, until shut-down
  f.out.str("");
  return 0;
}
