// The generator: turns a parameter record into symbol instances in the
// host's current document.
#pragma once

#include "api/types.h"
#include "record/param_block.h"

// Runs the generator on the block: takes back the previous run's changes,
// makes the layer passes, rows and slots of instances, and redraws the
// document when the run is a preview (kSlotRunFromGo is 0).
//
// When kSlotRunFromGo and kSlotPreviewPresent are both set, a preview made
// from these values is already in the document: kSlotPreviewPresent is
// cleared and nothing else is done.
//
// Returns 0 on success, in that early exit and when no symbol is selected
// in the palette; otherwise the status of the failed undo, document query
// or layer insertion, or kMemoryFull when the host has no memory for
// another instance or the run would visit more than kMaxRunWork passes and
// slots (run_state.h). Changes no slot of the block but kSlotPreviewPresent.
Status GenerateSymbols(ParamBlock& block);
