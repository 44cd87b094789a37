/*
 * Looks up rows of kParamInfos by slot name or by slot, turns an element index into a slot, and
 * writes the table's defaults into a parameter block, either at creation or for a preset reset.
 */
#include "record/param_table.h"

const ParamInfo* FindParam(std::string_view name) {
  for (const ParamInfo& info : kParamInfos) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

const ParamInfo* FindParamOfSlot(int32_t slot) {
  for (const ParamInfo& info : kParamInfos) {
    if (slot >= info.firstSlot && slot < info.firstSlot + info.slotCount) return &info;
  }
  return nullptr;
}

int32_t ParamSlotIndex(const ParamInfo& info, int32_t index) {
  if (index < 0 || index >= info.slotCount) return -1;
  return info.firstSlot + index;
}

int32_t PluginRefSlotValue(PluginRef self) {
  // Going through uint32_t keeps the low 32 bits, which then wrap into the signed range.
  return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)));
}

void WriteParamDefaults(ParamBlock& block, PluginRef self) {
  for (const ParamInfo& info : kParamInfos) {
    if (!info.writtenAtCreation) continue;
    for (int32_t index = 0; index < info.slotCount; ++index) {
      block.slot[info.firstSlot + index] = info.defaults[index];
    }
  }
  block.slot[kSlotReserved].i = 0;
  // Set after the loop, so it replaces the zero default of the pluginRef row.
  block.slot[kSlotPluginRef].i = PluginRefSlotValue(self);
}

void ResetForPreset(ParamBlock& block) {
  for (const ParamInfo& info : kParamInfos) {
    for (int32_t index = 0; index < info.slotCount && index < kPageCount; ++index) {
      // Bit index selects the element: symbols has 0b100, so only its row-page slot goes back to
      // its default of 1.
      if ((info.presetResets >> index) & 1) block.slot[info.firstSlot + index] = info.defaults[index];
    }
  }
}
