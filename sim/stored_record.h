// The filter's parameter record as the host's tools see it: the memory the
// host keeps for the filter, read through the record's shared layout. The
// host itself keeps that memory without knowing what is in it.
#pragma once

#include "record/param_block.h"
#include "sim/host.h"

namespace sim {

// The record the host keeps for the current filter, made with its defaults
// first when there is none (as the host's own parameter editing would).
// Valid while the host keeps the filter.
ParamBlock& StoredRecord(Host& host);

}  // namespace sim
