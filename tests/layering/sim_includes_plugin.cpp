// Must not compile: the stand-in host links no plug-in code, so the
// plug-in's headers are not on its include path.
#include "plugin/params/presets.h"
#include "sim/host.h"
