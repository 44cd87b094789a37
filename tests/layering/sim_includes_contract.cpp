// Compiles: what the stand-in host may include (the control of the probe
// beside it, which differs only in the plug-in's header).
#include "record/param_table.h"
#include "sim/host.h"
