// The plug-in's one long-lived block, allocated from the host at start-up
// and handed to the host while the module is unloaded.
#pragma once

#include <cstdint>

#include "api/types.h"

// Six fields of pointer width: 24 bytes on the 32-bit Windows target. On a
// 64-bit host the handle stored here needs 8 bytes, so the block grows to 48
// bytes there instead of cutting it short. Only the filter handle is used;
// the other fields keep the block at its size. The plug-in never clears the
// block: a field holds whatever the allocator left until it is written.
struct PluginGlobals {
  uintptr_t reserved0;
  FilterHandle filter;  // the registered filter (written by AddFilters)
  uintptr_t reserved[4];
};
static_assert(sizeof(PluginGlobals) == 6 * sizeof(void*), "six fields, no padding");

#define kGlobalsBlockName "globals"

// The module-wide pointer to the block; null until Startup and after Shutdown.
extern PluginGlobals* gGlobals;
